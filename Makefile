# Top-level commands. Each one installs what it needs first (scripts/install-deps.sh).
#   make test              build under ASan+UBSan and run every test
#   make play [PROJECT=f]  build the player and the demo, play PROJECT (a project file or
#                          folder; the demo by default)
#   make install [PREFIX=p] build as make play does and install into PREFIX (/usr/local)
#   make lint              check the style (clang-format) and run the named clang-tidy checks
#   make release           build the default optimised configuration with the benchmarks
#   make fuzz              build the fuzz targets with clang and run each for FUZZ_SECONDS
#   make bench             build and run the benchmarks (optimised build)

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30
BUILD ?= build
PREFIX ?= /usr/local
export JOBS
# The compiler cache keys on paths relative to the checkout, so that another
# clone of the same tree reuses what this one compiled.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1

.PHONY: deps test play install lint release fuzz bench clean

deps:
	@bash scripts/install-deps.sh

# The test build keeps line tables only (-g1): the sanitizers' reports name
# every frame's file and line, and the build is a good part faster.
test: deps
	cmake -S . -B $(BUILD)/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKVPLAY_SANITIZE=ON -DKVPLAY_WERROR=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --no-tests=error

play: deps
	@bash scripts/play.sh $(PROJECT)

# The player and every tool, libkvplay with kvplay.h and kvplay.pc, the docs
# and the man pages, from the build that `make play` uses. The installed
# programs and library are stripped; the build keeps its debug info.
install: deps
	cmake -S . -B $(BUILD)/play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVPLAY_TESTS=OFF -DKVPLAY_WERROR=ON
	cmake --build $(BUILD)/play -j $(JOBS)
	cmake --install $(BUILD)/play --prefix $(PREFIX) --strip

lint: deps
	cmake -S . -B $(BUILD)/lint -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DKVPLAY_TESTS=OFF -DKVPLAY_WERROR=ON >/dev/null
	@bash scripts/lint.sh $(BUILD)/lint

# The tests are built and run by the sanitizer build; this one builds the
# program, the tools and the benchmarks.
release: deps
	cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVPLAY_BENCH=ON -DKVPLAY_TESTS=OFF -DKVPLAY_WERROR=ON
	cmake --build $(BUILD)/release -j $(JOBS)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
	  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only -DNDEBUG" \
	  -DKVPLAY_FUZZ=ON -DKVPLAY_TESTS=OFF -DKVPLAY_WERROR=OFF
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	@bash scripts/run-fuzz.sh $(BUILD)/fuzz $(FUZZ_SECONDS)

bench: release
	@for b in $(BUILD)/release/bench/kvbench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD)
