# The project's front door: `make run`, `make test`, `make bench`.
BUILD   ?= build
ASAN    ?= $(BUILD)/asan
# The fuzz targets, built with clang and libFuzzer in a tree of their own;
# make fuzz runs each of them FUZZ_SECONDS.
FUZZ    ?= $(BUILD)/fuzz
FUZZ_SECONDS ?= 60
# The browser's build: the core compiled to WebAssembly in $(WASM), the page
# assembled in $(WEB); make run-web serves it on 127.0.0.1:$(WEB_PORT).
WASM    ?= $(BUILD)/wasm
WEB     ?= $(BUILD)/web
WEB_PORT ?= 8080
# Debian's emcc loads its optimiser's modules from here.
EMENV   := NODE_PATH=/usr/share/nodejs
JOBS    ?= $(shell nproc)
CMAKE   := cmake
CTEST   := ctest

.PHONY: all setup build run web run-web test test-core test-asan fuzz bench bench-web package clean

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/build.ninja:
	$(CMAKE) -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD)/build.ninja
	$(CMAKE) --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/tuvo

# Configured again when this file changes, so that a browser build made
# before keeps up with the settings below.
$(WASM)/build.ninja: Makefile
	$(EMENV) emcmake $(CMAKE) -S . -B $(WASM) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DTUVO_BUILD_UI=OFF -DTUVO_BUILD_TESTS=OFF -DTUVO_BUILD_BENCH=OFF \
	  -DTUVO_SOUNDS_DIR=$(abspath $(BUILD))/bin/sounds -DTUVO_PAGE_LAYOUT=$(abspath $(BUILD))/page \
	  -DTUVO_CLIP_LIST=$(abspath $(BUILD))/assets/clips.tsv \
	  -DTUVO_WEB_OUT=$(abspath $(WEB))
	touch $@

# The page, in $(WEB): the same core sources, the clips the native build
# renders and the layout it writes from the desktop's tables.
web: setup $(BUILD)/build.ninja $(WASM)/build.ninja
	$(CMAKE) --build $(BUILD) -j $(JOBS) --target tuvo_clips tuvo_page_layout tuvo_case_folding
	$(EMENV) $(CMAKE) --build $(WASM) -j $(JOBS) --target tuvo_web_page

# Served as a web server should: the brotli or gzip copy of a file where the
# browser takes it (scripts/serve_web.py; docs/server-guide.md says what a school's
# server needs).
run-web: web
	@echo "TUVO in the browser: http://127.0.0.1:$(WEB_PORT)/  (Ctrl+C stops the server)"
	/usr/bin/python3 scripts/serve_web.py --port $(WEB_PORT) $(WEB)

# Every test: the core, the widgets, the end-to-end runs and the page in a
# headless browser, then the core again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
test: build web test-asan
	$(CTEST) --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The core's own tests (label core), built and run alone: quick, and they
# need no display, sound server or browser.
test-core: setup $(BUILD)/build.ninja
	$(CMAKE) --build $(BUILD) -j $(JOBS) --target tuvo_core_tests
	$(CTEST) --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L '^core$$'

$(ASAN)/build.ninja:
	$(CMAKE) -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DTUVO_SANITIZE=ON -DTUVO_BUILD_UI=OFF -DTUVO_BUILD_BENCH=OFF

test-asan: setup $(ASAN)/build.ninja
	$(CMAKE) --build $(ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(CTEST) --test-dir $(ASAN) --output-on-failure -j $(JOBS)

# Every reader of outside input fuzzed for FUZZ_SECONDS, one line each; any
# input that breaks one fails the run and is kept in $(FUZZ)/findings.
$(FUZZ)/build.ninja:
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTUVO_FUZZ=ON -DTUVO_BUILD_UI=OFF -DTUVO_BUILD_TESTS=OFF -DTUVO_BUILD_BENCH=OFF

fuzz: setup $(FUZZ)/build.ninja
	$(CMAKE) --build $(FUZZ) -j $(JOBS)
	bash tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS)

bench: build web
	bash bench/run.sh $(BUILD)

# The page's part of make bench alone: its rows of the table, and its
# figures added to $(BUILD)/bench.json.
bench-web: web
	/usr/bin/python3 bench/web_bench.py $(WEB) $(BUILD)/bench.json
	/usr/bin/python3 bench/web_speech_bench.py $(WEB) $(BUILD)/bench.json

# A Debian package of the program under /usr, in $(BUILD): install it with
# apt-get install ./$(BUILD)/tuvo_*.deb
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
