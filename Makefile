# `make test`: set-up, build and every test (normal and sanitizer builds, and the fuzz targets
# for a bounded time). On a machine without make, scripts/test.sh installs it first and runs
# this; scripts/sample.sh builds the program alone and runs the sample report.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup build build-asan build-fuzz fuzz test test-fast clean

all: build

setup:
	./scripts/setup.sh

# The tests and benchmarks are switched on by name: scripts/sample.sh builds into the same
# folder with both off.
build: setup
	cmake -S . -B build -G Ninja -DKALDO_TESTS=ON -DKALDO_BENCH=ON $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

build-asan: setup
	cmake -S . -B build-asan -G Ninja -DKALDO_SANITIZE=ON -DKALDO_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)

# The fuzz targets: a clang build with libFuzzer and the sanitizers; each target runs for a
# bounded time (FUZZ_SECONDS). tests/fuzz/README.md tells how to run one longer.
FUZZ_SECONDS ?= 60
build-fuzz: setup
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKALDO_FUZZ=ON -DKALDO_BENCH=OFF -DKALDO_FUZZ_SECONDS=$(FUZZ_SECONDS) $(CMAKE_FLAGS)
	cmake --build build-fuzz -j $(JOBS) --target fuzz

fuzz: build-fuzz
	cd build-fuzz && ctest --output-on-failure -L fuzz

# The tests of the normal build only (for a quick check while working).
test-fast: build
	cd build && ctest --output-on-failure -j $(JOBS)

test: build build-asan build-fuzz
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)
	cd build-fuzz && ctest --output-on-failure -L fuzz

clean:
	rm -rf build build-asan build-fuzz
