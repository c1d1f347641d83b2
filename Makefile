# Top-level driver: `make run` and `make test` set up a fresh Debian 12 machine, build and go.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build
WEB := $(BUILD)/web
ASAN := $(BUILD)/asan
FUZZ := $(BUILD)/fuzz
BUILD_TYPE ?= RelWithDebInfo
export NODE_PATH := /usr/share/nodejs

.PHONY: all deps build web native asan fuzz run test test-native test-asan test-fuzz test-e2e bench clean

all: build

deps:
	@bash tools/setup/install-deps.sh

# The web build makes the game's wasm and page; the native build embeds them into the host.
web: deps
	@if [ ! -f $(WEB)/CMakeCache.txt ]; then emcmake cmake -S . -B $(WEB) -DCMAKE_BUILD_TYPE=Release; fi
	cmake --build $(WEB) -j $(JOBS)

native: deps web
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DICX_WEB_DIST=$(abspath $(WEB))/dist; fi
	cmake --build $(BUILD) -j $(JOBS)

asan: deps
	@if [ ! -f $(ASAN)/CMakeCache.txt ]; then cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DICX_SANITIZE=ON -DICX_TESTS_ONLY=ON; fi
	cmake --build $(ASAN) -j $(JOBS)

fuzz: deps
	@if [ ! -f $(FUZZ)/CMakeCache.txt ]; then CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DICX_FUZZ=ON -DICX_TESTS_ONLY=ON; fi
	cmake --build $(FUZZ) -j $(JOBS)

build: native

run: build
	$(BUILD)/bin/ironclash

test-native: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e

test-asan: asan
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS) -LE e2e

test-e2e: build
	cd $(BUILD) && ctest --output-on-failure -L e2e

test-fuzz: fuzz
	cd $(FUZZ) && ctest --output-on-failure -j $(JOBS) -L fuzz --no-tests=ignore

test: build asan fuzz
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS) -LE e2e
	cd $(FUZZ) && ctest --output-on-failure -j $(JOBS) -L fuzz --no-tests=ignore
	cd $(BUILD) && ctest --output-on-failure -L e2e

bench: build
	$(BUILD)/bin/bench_inflate
	$(BUILD)/bin/bench_formats
	$(BUILD)/bin/bench_classic
	bash bench/fightsim_speed.sh $(BUILD)
	bash bench/host_startup.sh

clean:
	rm -rf $(BUILD)
