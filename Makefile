# Gobbler: `make run` builds and starts the game, `make test` runs every test.
# Both first install whatever Debian packages are missing.

PRESET ?= release
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: run test asan-tests soak bench fuzz build deps configure format lint asan clean package levels-sheet docs-pictures

# Only what the game needs (the game, its sprite sheet, sounds and levels): a new player sees
# the window in a minute. make test builds everything.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target gobbler
	$(BUILD)/bin/gobbler

LSAN := LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp
# make test also builds and runs every test under ASan and UBSan (clang, build/asan) before the
# ordinary run, whose summary ends the output; SANITIZE=0 leaves that out.
SANITIZE ?= 1
SANITIZED_TESTS := $(if $(and $(filter 1,$(SANITIZE)),$(filter-out asan,$(PRESET))),asan-tests)

test: build $(SANITIZED_TESTS)
	$(LSAN) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

asan-tests: deps
	@[ -f build/asan/build.ninja ] || cmake --preset asan
	cmake --build build/asan -j $(JOBS)
	$(LSAN) ctest --test-dir build/asan --output-on-failure -j $(JOBS)

# Random play on every shipped level, SOAK_FRAMES frames each, under the sanitizers. About four
# hours for a million frames on each of the ten levels.
SOAK_FRAMES ?= 1000000
soak: deps
	@[ -f build/asan/build.ninja ] || cmake --preset asan
	cmake --build build/asan -j $(JOBS) --target soak_test
	GOBBLER_SOAK_FRAMES=$(SOAK_FRAMES) $(LSAN) build/asan/tests/soak_test

# The Debian package: $(BUILD)/package/gobbler_VERSION_ARCH.deb (see README, "Install").
package: build
	cpack --config $(BUILD)/CPackConfig.cmake -B $(CURDIR)/$(BUILD)/package

# The README's pictures, drawn by gobbler-sim (scripts/docs-pictures): docs/levels.png, every
# level's first play frame on one sheet, and with docs-pictures also docs/in-play.png, a game in
# play. The test docs_pictures_are_current fails while the committed ones differ from these.
levels-sheet docs-pictures: configure
	cmake --build $(BUILD) -j $(JOBS) --target gobbler-sim gobbler_data
	scripts/docs-pictures $(BUILD)/bin docs $(if $(filter levels-sheet,$@),levels,all)

# One table: frames and stretches beside memcpy and SDL, the game loop under Xvfb beside a
# spinning loop, start-up, memory, gobbler-sim's speed (bench/run.sh).
bench: build
	bench/run.sh $(BUILD)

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
