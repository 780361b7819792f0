# make run   installs what running needs, builds the programs, starts the manager.
# make test  installs what the tests need too, builds everything, runs every test headless.
# make test SANITIZE=1   the same in build-sanitize, everything under ASan and UBSan.
# make fuzz  runs every libFuzzer target for FUZZ_SECONDS on its corpus (clang).
# make fuzz-replay       replays the committed fuzz corpus once, as CI does.
# make deb   builds the Debian packages $(BUILD)/sorvane_<version>_<arch>.deb and its
#            -dbgsym with dpkg-buildpackage, from a copy of this checkout.
# make install PREFIX=/usr/local   installs into PREFIX without a package.
# make bench  builds the package's configuration in $(BENCH_BUILD), runs the benchmarks, writes docs/PERFORMANCE.md.
SANITIZE ?= 0
BUILD ?= $(if $(filter 1,$(SANITIZE)),build-sanitize,build)
CONFIGURE_FLAGS = $(if $(filter 1,$(SANITIZE)),-DSORVANE_SANITIZE=ON)
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = profile command_line subst registry gtk_bookmarks kde_places
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
BENCH_BUILD ?= build-bench
# What running needs: the two programs and the stand-ins they start.
RUN_TARGETS = sorvane sorvboot command subst

.PHONY: all packages build test fuzz fuzz-replay run deb install bench clean

all: build

# Configures $(BUILD) when it is not yet, with the tests when $(1) is ON. A tree
# configured without the tests gets them when a target asks for them; one with
# them keeps them.
define configure
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || { [ $(1) = ON ] && \
	    ! grep -Eqx 'SORVANE_TESTS:[A-Z]+=ON' $(BUILD)/CMakeCache.txt; }; then \
	    echo cmake -S . -B $(BUILD) -DSORVANE_TESTS=$(1) $(CONFIGURE_FLAGS); \
	    cmake -S . -B $(BUILD) -DSORVANE_TESTS=$(1) $(CONFIGURE_FLAGS); \
	fi
endef

packages:
	@tools/install-packages test

build: packages
	$(call configure,ON)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Sanitizer findings end the program with a stack. Leaks are reported too, but
# not those of Qt's and fontconfig's own caches, which live until exit.
export UBSAN_OPTIONS ?= print_stacktrace=1
export LSAN_OPTIONS ?= suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

fuzz-replay: build
	cd $(BUILD) && ctest -L fuzz-replay --output-on-failure -j $(JOBS)

# A working corpus in $(FUZZ_BUILD) collects what the fuzzer finds; the committed
# one is only read. A crash lands in $(FUZZ_BUILD)/crashes and fails the run.
fuzz:
	@tools/install-packages test fuzz
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -DSORVANE_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@mkdir -p $(FUZZ_BUILD)/crashes
	@for target in $(FUZZ_TARGETS); do \
	    mkdir -p $(FUZZ_BUILD)/corpus/$$target; \
	    echo "== fuzz_$$target for $(FUZZ_SECONDS) s"; \
	    $(FUZZ_BUILD)/bin/fuzz_$$target -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	        -artifact_prefix=$(FUZZ_BUILD)/crashes/$$target- \
	        $(FUZZ_BUILD)/corpus/$$target fuzz/corpus/$$target || exit 1; \
	done

# One line per step; what apt, CMake and the compiler say goes to $(LOGS).
LOGS = $(BUILD)/logs
run:
	@tools/install-packages --log $(LOGS)/packages.log run
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then \
	    tools/logged $(LOGS)/configure.log "Configuring $(BUILD) without the tests" \
	        cmake -S . -B $(BUILD) -DSORVANE_TESTS=OFF $(CONFIGURE_FLAGS); \
	fi
	@tools/logged $(LOGS)/build.log "Building $(RUN_TARGETS)" \
	    cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)
	@echo "Starting $(BUILD)/bin/sorvane"
	@$(BUILD)/bin/sorvane

deb:
	@tools/install-packages package
	tools/build-deb $(BUILD) $(JOBS)

install:
	@tools/install-packages package
	$(call configure,OFF)
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD) --prefix $(PREFIX)

bench:
	@tools/install-packages test
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target store_bench restorer_bench restore_starts restore_once \
	    peak_launcher window_bench floor_window first_flush sorvboot sorvane command subst
	bench/run $(BENCH_BUILD)

clean:
	rm -rf $(BUILD)
