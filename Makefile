# make run   installs what is missing, builds, starts the manager.
# make test  installs what is missing, builds, runs every test headless.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all packages build test run clean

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

clean:
	rm -rf $(BUILD)
