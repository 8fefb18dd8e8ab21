# Gobbler: `make run` builds and starts the game, `make test` runs every test.
# Both first install whatever Debian packages are missing.

PRESET ?= release
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: run test bench build deps configure format lint asan clean

run: build
	$(BUILD)/bin/gobbler

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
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

format: deps
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

lint: configure
	git ls-files 'src/*.cpp' 'tools/*.cpp' | xargs clang-tidy -p $(BUILD) --quiet

clean:
	rm -rf build
