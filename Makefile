# make run   installs what is missing, builds, starts the manager.
# make test  installs what is missing, builds, runs every test headless.
# make deb   builds the Debian package $(BUILD)/sorvane_<version>_<arch>.deb.
# make install PREFIX=/usr/local   installs into PREFIX without a package.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all packages build test run deb install clean

all: build

packages:
	@tools/install-packages

$(BUILD)/CMakeCache.txt: | packages
	cmake -S . -B $(BUILD)

build: packages $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

run: build
	$(BUILD)/bin/sorvane

deb: build
	cd $(BUILD) && cpack -G DEB

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD)
