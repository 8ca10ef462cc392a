# The project's front door: `make run`, `make test`, `make bench`.
BUILD   ?= build
ASAN    ?= $(BUILD)/asan
JOBS    ?= $(shell nproc)
CMAKE   := cmake
CTEST   := ctest

.PHONY: all setup build run test test-core test-asan bench package clean

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/build.ninja:
	$(CMAKE) -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD)/build.ninja
	$(CMAKE) --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/tuvo

# Every test: the core, the widgets and the end-to-end runs, then the core
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
test: build test-asan
	$(CTEST) --test-dir $(BUILD) --output-on-failure -j $(JOBS)

$(ASAN)/build.ninja:
	$(CMAKE) -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DTUVO_SANITIZE=ON -DTUVO_BUILD_UI=OFF -DTUVO_BUILD_BENCH=OFF

test-asan: setup $(ASAN)/build.ninja
	$(CMAKE) --build $(ASAN) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  $(CTEST) --test-dir $(ASAN) --output-on-failure -j $(JOBS)

bench: build
	bash bench/run.sh $(BUILD)

# A Debian package of the program under /usr, in $(BUILD): install it with
# apt-get install ./$(BUILD)/tuvo_*.deb
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
