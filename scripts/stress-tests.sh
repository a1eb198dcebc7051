#!/usr/bin/env bash
# Runs the whole test suite of a built tree several times under CPU load, to
# find tests that depend on timing. Each run's failures are listed at the end.
#
#   stress-tests.sh [BUILD] [RUNS] [LOAD_WORKERS] [CTEST_JOBS]
#
# The load is stress-ng with LOAD_WORKERS CPU workers beside ctest.
set -uo pipefail
build=${1:-build}
runs=${2:-5}
workers=${3:-$(nproc)}
jobs=${4:-$(nproc)}
command -v stress-ng >/dev/null || { echo "stress-tests: stress-ng is not installed" >&2; exit 2; }
cd "$build" || exit 2
summary=$(mktemp)
status=0
for i in $(seq 1 "$runs"); do
  stress-ng --cpu "$workers" --quiet &
  load=$!
  start=$(date +%s)
  QT_QPA_PLATFORM=offscreen ctest -j "$jobs" --output-on-failure >"stress-run-$i.log" 2>&1
  rc=$?
  kill "$load" 2>/dev/null
  wait "$load" 2>/dev/null
  failed=$(sed -n 's/^ *[0-9]* - \(.*\) (.*)$/\1/p' "stress-run-$i.log" | tr '\n' ' ')
  echo "run $i: exit $rc, $(( $(date +%s) - start )) s, $(grep -o '[0-9]*% tests passed.*' "stress-run-$i.log")${failed:+; failed: $failed}" | tee -a "$summary"
  [ $rc -eq 0 ] || status=1
done
echo "== stress runs ($workers load workers, ctest -j $jobs)"
cat "$summary"
rm -f "$summary"
exit $status
