# make run: install what is missing, build the program and its content (no
#   test programs, no fuzz replays), start the game on content/.
# make test: install what is missing, build everything, run every test.
BUILD    ?= build
JOBS     ?= $(shell nproc)
GENERATOR = -G Ninja

.PHONY: all deps configure build program run test bench fuzz sanitize clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The program and what it reads: the content copy, fonts, art and sounds.
program: configure
	cmake --build $(BUILD) -j $(JOBS) --target vorn

# Switches for the program: make run ARGS="-record", then make run ARGS="-play".
ARGS ?=
run: program
	cd $(BUILD)/content && ../bin/vorn $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Benchmarks build optimised in their own folder and end with one
# "ratio <case> <median> [<low>-<high>]" line per comparison, the targeted
# ones again under VORN_SIMD=avx2 ("<case>_avx2"), and a line per target.
bench: deps
	@if [ ! -f build-bench/build.ninja ]; then cmake -S . -B build-bench $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DVORN_BENCH=ON -DVORN_TESTS=OFF; fi
	cmake --build build-bench -j $(JOBS)
	python3 scripts/bench-ratios build-bench/bin

# Fuzz targets build with clang and run for a bounded time each; undefined
# behaviour is fatal, so the input that shows it is kept. Every target runs,
# also after one has failed; the target fails at the end, naming them.
# Crashing inputs go to build-fuzz/artifacts/<target>/.
FUZZ_SECONDS ?= 30
FUZZ_TIMEOUT ?= 25
fuzz: deps
	@if [ ! -f build-fuzz/build.ninja ]; then CC=clang CXX=clang++ cmake -S . -B build-fuzz $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_FUZZ=ON -DVORN_TESTS=OFF; fi
	cmake --build build-fuzz -j $(JOBS)
	@failed=""; for f in build-fuzz/bin/fuzz_*; do \
	  name=$$(basename $$f); mkdir -p build-fuzz/corpus/$$name build-fuzz/artifacts/$$name; \
	  seeds=""; [ -d fuzz/corpus/$$name ] && seeds=fuzz/corpus/$$name; \
	  echo "== $$name"; \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $$f -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT) -rss_limit_mb=2048 \
	    -artifact_prefix=build-fuzz/artifacts/$$name/ build-fuzz/corpus/$$name $$seeds \
	    || failed="$$failed $$name"; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz: failed:$$failed (inputs in build-fuzz/artifacts/)"; exit 1; fi; \
	echo "fuzz: every target ran to the end"

# Address and undefined-behaviour sanitizers over the whole test suite: a
# Debug build whose libraries are compiled at -O1 (the tests' own code at -O0),
# with every test's time limit four times as long (VORN_TEST_TIME_SCALE).
sanitize: deps
	@if [ ! -f build-asan/build.ninja ]; then cmake -S . -B build-asan $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON; fi
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-bench build-fuzz build-asan
