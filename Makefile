# Top-level commands. Each one installs what it needs first (scripts/install-deps.sh).
#   make test              build under ASan+UBSan and run every test
#   make play [PROJECT=f]  build the player and the demo, play PROJECT (the demo by default)
#   make fuzz              build the fuzz targets with clang and run each for FUZZ_SECONDS
#   make bench             build and run the benchmarks (optimised build)

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30
BUILD ?= build

.PHONY: deps test play fuzz bench clean

deps:
	@bash scripts/install-deps.sh

test: deps
	cmake -S . -B $(BUILD)/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVPLAY_SANITIZE=ON
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --no-tests=error

play: deps
	@bash scripts/play.sh $(PROJECT)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVPLAY_FUZZ=ON -DKVPLAY_TESTS=OFF -DKVPLAY_WERROR=OFF
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	@bash scripts/run-fuzz.sh $(BUILD)/fuzz $(FUZZ_SECONDS)

bench: deps
	cmake -S . -B $(BUILD)/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVPLAY_BENCH=ON -DKVPLAY_WERROR=OFF
	cmake --build $(BUILD)/bench -j $(JOBS)
	@for b in $(BUILD)/bench/bench/kvbench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD)
