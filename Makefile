# Gobbler: `make run` builds and starts the game, `make test` runs every test.
# Both first install whatever Debian packages are missing.

PRESET ?= release
BUILD := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: run test asan-tests soak bench fuzz build deps configure format lint asan clean package levels-sheet \
	docs-pictures web web-run web-deps

# Only what the game needs (the game, its sprite sheet, sounds and levels): a new player sees
# the window in a minute. make test builds everything.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target gobbler
	$(BUILD)/bin/gobbler

LSAN := LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp
# make test also builds and runs every test under ASan and UBSan (clang, build/asan) before the
# ordinary run, whose summary ends the output; SANITIZE=0 leaves that out. The browser's tests
# (label web) run once, in the ordinary run.
SANITIZE ?= 1
SANITIZED_TESTS := $(if $(and $(filter 1,$(SANITIZE)),$(filter-out asan,$(PRESET))),asan-tests)

# The browser's tests (label web) drive build/web, made here first.
test: build $(SANITIZED_TESTS)
	$(MAKE) --no-print-directory web
	$(LSAN) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

asan-tests: deps
	@[ -f build/asan/build.ninja ] || cmake --preset asan
	cmake --build build/asan -j $(JOBS)
	$(LSAN) ctest --test-dir build/asan --output-on-failure -j $(JOBS) -LE web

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
# spinning loop, start-up, memory, gobbler-sim's speed; the browser build's size, load time and
# processor use (bench/run.sh).
bench: build
	$(MAKE) --no-print-directory web
	bench/run.sh $(BUILD) build/web/site

build: configure
	cmake --build $(BUILD) -j $(JOBS)

configure: deps
	@[ -f $(BUILD)/build.ninja ] || cmake --preset $(PRESET)

deps:
	@scripts/install-deps

# The sanitizer build of every test.
asan:
	$(MAKE) test PRESET=asan

# The browser build: build/web/site/ is the whole site (README, "Play in a browser"). Its data
# and the score line's glyphs come from the release build's native tools.
web: web-deps
	@[ -f build/release/build.ninja ] || cmake --preset release
	cmake --build build/release -j $(JOBS) --target gobbler_web_inputs gobbler-sim
	@[ -f build/web/build.ninja ] || cmake --preset web
	cmake --build build/web -j $(JOBS)

WEB_PORT ?= 8080
web-run: web
	@echo "Gobbler is at http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C ends the server)"
	node scripts/serve-site.mjs build/web/site $(WEB_PORT)

web-deps:
	@scripts/install-deps --web

# Every fuzz target for FUZZ_SECONDS (default 60) each.
fuzz: deps
	@[ -f build/fuzz/build.ninja ] || cmake --preset fuzz
	cmake --build build/fuzz -j $(JOBS)
	fuzz/run.sh build/fuzz

# Not the files of the browser's platform and program: clang-format reads the JavaScript of their
# EM_JS functions as C++ and breaks it (=== becomes == =).
format: deps
	git ls-files '*.cpp' '*.h' ':!:src/platform/web/*' ':!:src/app/web_*' | xargs clang-format -i

# The browser's platform and program compile only with Emscripten's headers, which the native
# build lacks.
lint: configure
	git ls-files 'src/*.cpp' 'tools/*.cpp' ':!:src/platform/web/*' ':!:src/app/web_*' | xargs clang-tidy -p $(BUILD) --quiet

clean:
	rm -rf build
