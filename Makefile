# Gobbler: `make run` builds and starts the game, `make test` runs every test.
# Both first install whatever Debian packages are missing.

PRESET ?= release
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: run test bench fuzz build deps configure format lint asan clean

run: build
	$(BUILD)/bin/gobbler

test: build
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/bench/level_bench
	$(BUILD)/bench/sim_bench
	bench/game_loop.sh $(BUILD)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake --preset $(PRESET)

deps:
	@scripts/install-deps

# The sanitizer build of every test.
asan:
	$(MAKE) test PRESET=asan

# Every fuzz target for FUZZ_SECONDS (default 60) each.
fuzz: deps
	@[ -f build/fuzz/build.ninja ] || cmake --preset fuzz
	cmake --build build/fuzz -j $(JOBS)
	fuzz/run.sh build/fuzz

format: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

lint: configure
	git ls-files 'src/*.cpp' 'tools/*.cpp' | xargs clang-tidy -p $(BUILD) --quiet

clean:
	rm -rf build
