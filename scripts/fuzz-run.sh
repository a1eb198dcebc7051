#!/usr/bin/env bash
# Runs each libFuzzer target in <bin> (fuzz_*) from its seed corpus
# fuzz/corpus/<name>/. New inputs go to a scratch folder, not the tree; an
# input that crashes, leaks or hangs is kept in fuzz/artifacts/ and the
# command that replays it is printed.
#
#   fuzz-run.sh <bin> --runs N [--seed S]   the same inputs every time (CI)
#   fuzz-run.sh <bin> --seconds T           T seconds each, random seed
set -euo pipefail
bin=${1:?bin folder}
shift
runs=""
seed=1
secs=""
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --seconds) secs=$2; shift 2 ;;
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
shopt -s nullglob
status=0
found=0
for f in "$bin"/fuzz_*; do
  [ -x "$f" ] || continue
  found=1
  name=$(basename "$f"); stem=${name#fuzz_}
  if [ ! -d "$root/fuzz/corpus/$stem" ]; then
    echo "fuzz: $name has no seed corpus fuzz/corpus/$stem" >&2
    status=1
    continue
  fi
  scratch=$(mktemp -d)
  if [ -n "$runs" ]; then
    how=(-runs="$runs" -seed="$seed")
    echo "fuzz: $name, $runs runs, seed $seed"
  else
    how=(-max_total_time="$secs")
    echo "fuzz: $name for ${secs}s"
  fi
  # A single input that takes longer than 30 s counts as a hang.
  if ! "$f" "${how[@]}" -timeout=30 -print_final_stats=0 -artifact_prefix="$artifacts/$stem-" \
       "$scratch" "$root/fuzz/corpus/$stem" >"$scratch/log" 2>&1; then
    echo "fuzz: $name FAILED"
    tail -40 "$scratch/log"
    for a in $(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$scratch/log"); do
      echo "fuzz: input kept in $a; replay it with:"
      echo "  $f $a"
    done
    status=1
  fi
  rm -rf "$scratch"
done
if [ $found -eq 0 ]; then
  echo "fuzz: no fuzz_* programs in $bin" >&2
  exit 1
fi
exit $status
