# Top-level driver: `make run` and `make test` set up a fresh Debian 12 machine, build and go.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build
WEB := $(BUILD)/web
SANITIZE := $(BUILD)/sanitize
BUILD_TYPE ?= RelWithDebInfo
export NODE_PATH := /usr/share/nodejs

.PHONY: all deps build web native sanitize run test test-native test-asan test-fuzz test-e2e bench clean

all: build

deps:
	@bash tools/setup/install-deps.sh

# The web build makes the game's wasm and page; the native build embeds them into the host. The
# unit tests build once, in the sanitizer configuration (ICX_UNIT_TESTS is off in the native one).
web: deps
	@if [ ! -f $(WEB)/CMakeCache.txt ]; then emcmake cmake -S . -B $(WEB) -DCMAKE_BUILD_TYPE=Release; fi
	cmake --build $(WEB) -j $(JOBS)

native: deps web
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DICX_UNIT_TESTS=OFF -DICX_WEB_DIST=$(abspath $(WEB))/dist; fi
	cmake --build $(BUILD) -j $(JOBS)

# One clang build under ASan + UBSan for the unit tests and the fuzz targets.
sanitize: deps
	@if [ ! -f $(SANITIZE)/CMakeCache.txt ]; then CC=clang CXX=clang++ cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DICX_SANITIZE=ON -DICX_FUZZ=ON -DICX_TESTS_ONLY=ON; fi
	cmake --build $(SANITIZE) -j $(JOBS)

build: native

run: build
	$(BUILD)/bin/ironclash

test-native: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e

test-asan: sanitize
	cd $(SANITIZE) && ctest --output-on-failure -j $(JOBS) -LE 'e2e|fuzz'

test-e2e: build
	cd $(BUILD) && ctest --output-on-failure -L e2e

test-fuzz: sanitize
	cd $(SANITIZE) && ctest --output-on-failure -j $(JOBS) -L fuzz

test: build sanitize
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e
	cd $(SANITIZE) && ctest --output-on-failure -j $(JOBS) -LE e2e
	cd $(BUILD) && ctest --output-on-failure -L e2e

bench: build
	$(BUILD)/bin/bench_inflate
	$(BUILD)/bin/bench_formats
	$(BUILD)/bin/bench_classic
	bash bench/fightsim_speed.sh $(BUILD)
	bash bench/host_startup.sh

clean:
	rm -rf $(BUILD)
