#!/usr/bin/env bash
# Runs each libFuzzer target for a few seconds, starting from its corpus in
# fuzz/corpus/<name>/. New inputs go to a scratch folder, not the tree.
set -euo pipefail
bin=${1:?bin folder}
secs=${2:-5}
root=$(cd "$(dirname "$0")/.." && pwd)
shopt -s nullglob
status=0
for f in "$bin"/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f"); stem=${name#fuzz_}
  scratch=$(mktemp -d)
  seeds=()
  [ -d "$root/fuzz/corpus/$stem" ] && seeds+=("$root/fuzz/corpus/$stem")
  echo "fuzz: $name for ${secs}s"
  if ! "$f" -max_total_time="$secs" -print_final_stats=0 -artifact_prefix="$scratch/" "$scratch" "${seeds[@]}" >"$scratch/log" 2>&1; then
    echo "fuzz: $name FAILED"; tail -40 "$scratch/log"; status=1
  fi
  rm -rf "$scratch"
done
exit $status
