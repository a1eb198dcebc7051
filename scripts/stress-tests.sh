#!/usr/bin/env bash
# Runs the whole test suite of a built tree several times, optionally beside
# CPU load and pinned to a few cores, to find tests that depend on timing.
# Each run's failures and time-outs are listed at the end (skipped tests are
# not failures).
#
#   stress-tests.sh [BUILD] [RUNS] [LOAD_WORKERS] [CTEST_JOBS] [CORES]
#
# The load is stress-ng with LOAD_WORKERS CPU workers beside ctest (0: none).
# CORES pins ctest and the load to that many of the allowed processors, as a
# machine with that many cores runs them (default: all).
set -uo pipefail
build=${1:-build}
runs=${2:-5}
workers=${3:-$(nproc)}
jobs=${4:-$(nproc)}
cores=${5:-}
[ "$workers" -eq 0 ] || command -v stress-ng >/dev/null || { echo "stress-tests: stress-ng is not installed" >&2; exit 2; }
pin=()
if [ -n "$cores" ]; then
  cpus=$(python3 -c "import os, sys; print(','.join(str(c) for c in sorted(os.sched_getaffinity(0))[:int(sys.argv[1])]))" "$cores")
  pin=(taskset -c "$cpus")
fi
cd "$build" || exit 2
summary=$(mktemp)
status=0
for i in $(seq 1 "$runs"); do
  load=""
  if [ "$workers" -gt 0 ]; then
    "${pin[@]}" stress-ng --cpu "$workers" --quiet &
    load=$!
  fi
  start=$(date +%s)
  QT_QPA_PLATFORM=offscreen "${pin[@]}" ctest -j "$jobs" --output-on-failure >"stress-run-$i.log" 2>&1
  rc=$?
  if [ -n "$load" ]; then
    kill "$load" 2>/dev/null
    wait "$load" 2>/dev/null
  fi
  # Only the list under "The following tests FAILED:" names failures and
  # time-outs; skipped and disabled tests are listed elsewhere.
  failed=$(sed -n '/^The following tests FAILED:/,/^Errors while running/s/^[[:space:]]*[0-9]* - \(.*\) (\(.*\))$/\1 (\2)/p' "stress-run-$i.log" |
    grep -v '(Skipped)\|(Disabled)' | tr '\n' ' ')
  echo "run $i: exit $rc, $(( $(date +%s) - start )) s, $(grep -o '[0-9]*% tests passed.*' "stress-run-$i.log")${failed:+; failed: $failed}" | tee -a "$summary"
  [ $rc -eq 0 ] || status=1
done
echo "== stress runs (${cores:-all} cores, $workers load workers, ctest -j $jobs)"
cat "$summary"
rm -f "$summary"
exit $status
