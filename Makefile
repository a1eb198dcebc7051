# Set-up and everyday commands. `make test` is what CI runs.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
# Most tests wait on their servers, windows and timers rather than the
# processor (a cold two-core run spends about 1.3 processor seconds per second
# of ctest at two at once), so ctest runs twice as many tests as build jobs.
# The suite passes beside a stress load of as many workers as cores.
# TEST_CPUS (a taskset list, e.g. 0,1) pins the fuzz runs and ctest to those
# processors, as a machine with only those cores runs them; TEST_JOBS is then
# their parallelism. The build keeps all JOBS.
TEST_CPUS ?=
TEST_JOBS ?= $(JOBS)
PIN        = $(if $(TEST_CPUS),taskset -c $(TEST_CPUS))
CTEST_JOBS ?= $(shell echo $$(( $(TEST_JOBS) * 2 )))
# `make test` runs each fuzz target for FUZZ_RUNS inputs from seed FUZZ_SEED:
# the same inputs on every run. `make fuzz` fuzzes FUZZ_SECONDS per target
# with a random seed.
FUZZ_RUNS    ?= 2000
FUZZ_SEED    ?= 1
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=
# The fuzz build needs line numbers in its reports, not full debug info, and
# `make test` runs a few thousand inputs per target: the cheapest build that
# does that is unoptimised (clang compiles the libraries in about a third
# less time than at -O1; the inputs run slower, which a few thousand can
# afford). For long runs of `make fuzz`, FUZZ_OPT="-O1 -gline-tables-only
# -DNDEBUG" runs more inputs a second.
FUZZ_OPT ?= -O0 -gline-tables-only -DNDEBUG

# ccache shares objects between clones of this tree in other folders (CI builds
# a fresh clone right after a session): paths under the source root are hashed
# relative to it, the working folder is not hashed, and the compiler maps the
# root out of debug info and __FILE__ (CMakeLists.txt).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_MAXSIZE ?= 30G

# Each phase of a run is timed; `make test` prints the table at its end.
PHASES := $(CURDIR)/$(BUILD)/phase-times.txt
TIMED   = bash scripts/phase-times.sh run $(PHASES)


.PHONY: all deps configure build test phases-reset test-asan bench fuzz-build fuzz-ci fuzz fuzz-run run run-second clean format format-check layers

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@$(TIMED) configure -- cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	@$(TIMED) build --ninja $(BUILD) -- cmake --build $(BUILD) -j $(JOBS)

test: phases-reset format-check build fuzz-ci
	@status=0; $(TIMED) ctest -- sh -c 'cd $(BUILD) && QT_QPA_PLATFORM=offscreen $(PIN) ctest --output-on-failure -j $(CTEST_JOBS)' || status=$$?; \
	  bash scripts/phase-times.sh report $(PHASES); exit $$status

phases-reset:
	@mkdir -p $(BUILD) && rm -f $(PHASES)

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF $(CMAKE_FLAGS)
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

bench: build
	@cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; VELMORA_TEST_DEVICES=1 "$$b" || exit 1; done

fuzz-build: deps
	@CC=clang CXX=clang++ $(TIMED) fuzz-config -- cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVELMORA_FUZZ=ON -DVELMORA_WERROR=OFF -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF -DVELMORA_SANITIZE=ON \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(FUZZ_OPT)" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(FUZZ_OPT)" $(CMAKE_FLAGS)
	@$(TIMED) fuzz-build --ninja $(FUZZ_BUILD) -- cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

# A fixed number of runs from a fixed seed; a finding is kept in fuzz/artifacts/.
fuzz-ci: fuzz-build
	@$(TIMED) fuzz-runs -- $(PIN) bash scripts/fuzz-run.sh $(FUZZ_BUILD)/bin --runs $(FUZZ_RUNS) --seed $(FUZZ_SEED) --jobs $(TEST_JOBS)

# Longer random fuzzing, FUZZ_SECONDS per target; not part of `make test`.
fuzz: fuzz-build
	@bash scripts/fuzz-run.sh $(FUZZ_BUILD)/bin --seconds $(FUZZ_SECONDS) --jobs $(JOBS)

fuzz-run: fuzz

# The tree's C++ style is .clang-format; members follow .clang-tidy's naming rule.
# QML documents and their JavaScript libraries pass qmllint.
QMLLINT ?= /usr/lib/qt5/bin/qmllint
format-check: deps
	@$(TIMED) format -- sh -c "git ls-files -co --exclude-standard '*.h' '*.cpp' | xargs -P $(JOBS) -n 50 clang-format --dry-run -Werror && \
	  git ls-files -co --exclude-standard '*.qml' '*.js' | xargs -r $(QMLLINT)"
	@echo "format-check: clean"

format: deps
	@git ls-files -co --exclude-standard '*.h' '*.cpp' | xargs clang-format -i

# UPDATE=newer: the local web service offers a newer version, whose
# package the local download server serves (README).
UPDATE ?=
run: build
	@VELMORA_UPDATE=$(UPDATE) bash scripts/run-client.sh $(BUILD)/bin

# A second client, with a profile of its own, against the servers of a
# running `make run` (another terminal, the same display).
run-second: build
	@bash scripts/run-second.sh $(BUILD)/bin

# The picture of the house's floors (docs/layers.svg) from the build's own
# target graph, and the include circles and upward includes of the sources.
layers: deps
	@python3 scripts/layers.py; python3 scripts/structure.py .

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
