#!/usr/bin/env bash
# Runs each libFuzzer target in <bin> (fuzz_*) from its seed corpus
# fuzz/corpus/<name>/. New inputs go to a scratch folder, not the tree; an
# input that crashes, leaks or hangs is kept in fuzz/artifacts/ and the
# command that replays it is printed. Targets run side by side, --jobs at a
# time (default: the number of cores); each one's output is printed when it
# ends. A target's log keeps its last FUZZ_LOG_CAP bytes (default 8 MiB).
#
#   fuzz-run.sh <bin> --runs N [--seed S] [--jobs J]   the same inputs every time (CI)
#   fuzz-run.sh <bin> --seconds T [--jobs J]           T seconds each, random seed
set -euo pipefail
bin=${1:?bin folder}
shift
runs=""
seed=1
secs=""
jobs=$(nproc)
log_cap=${FUZZ_LOG_CAP:-8388608}
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --seconds) secs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "fuzz-run: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -z "$runs" ] && [ -z "$secs" ]; then
  echo "fuzz-run: give --runs N or --seconds T" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
artifacts=$root/fuzz/artifacts
mkdir -p "$artifacts"
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# One target: its log and verdict go to the results folder, printed at its end.
run_one() {
  local f=$1 name stem scratch how
  name=$(basename "$f"); stem=${name#fuzz_}
  {
    if [ ! -d "$root/fuzz/corpus/$stem" ]; then
      echo "fuzz: $name has no seed corpus fuzz/corpus/$stem"
      touch "$results/$name.failed"
      return 0
    fi
    # New inputs go to scratch/corpus; the log stays beside it, since
    # libFuzzer would read a log inside that folder as one more input.
    scratch=$(mktemp -d)
    mkdir "$scratch/corpus"
    if [ -n "$runs" ]; then
      how=(-runs="$runs" -seed="$seed")
      echo "fuzz: $name, $runs runs, seed $seed"
    else
      how=(-max_total_time="$secs")
      echo "fuzz: $name for ${secs}s"
    fi
    # A single input that takes longer than 30 s counts as a hang. Only the
    # log's last $log_cap bytes are kept (the report and the input's name are
    # at its end): a target that writes on every input would fill the disk.
    "$f" "${how[@]}" -timeout=30 -print_final_stats=0 -artifact_prefix="$artifacts/$stem-" \
      "$scratch/corpus" "$root/fuzz/corpus/$stem" 2>&1 | tail -c "$log_cap" >"$scratch/log"
    if [ "${PIPESTATUS[0]}" -ne 0 ]; then
      echo "fuzz: $name FAILED"
      tail -40 "$scratch/log"
      for a in $(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$scratch/log"); do
        echo "fuzz: input kept in $a; replay it with:"
        echo "  $f $a"
      done
      touch "$results/$name.failed"
    fi
    rm -rf "$scratch"
  } >"$results/$name.out" 2>&1
  cat "$results/$name.out"
}
export -f run_one
export root artifacts results runs seed secs log_cap

shopt -s nullglob
targets=()
for f in "$bin"/fuzz_*; do
  [ -x "$f" ] && targets+=("$f")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz_* programs in $bin" >&2
  exit 1
fi
printf '%s\0' "${targets[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'run_one "$1"' _
failed=("$results"/*.failed)
exit $((${#failed[@]} > 0))
