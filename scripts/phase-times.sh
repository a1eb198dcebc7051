#!/usr/bin/env bash
# Times the phases of one `make` run and prints them at its end, so that every
# CI log shows where the time went.
#
#   phase-times.sh run FILE NAME [--ninja BUILD_DIR] -- CMD...
#       runs CMD, appends "NAME seconds status" to FILE with the CPU time
#       (user + system) CMD and the processes it waited for used; with
#       --ninja, also the summed compile, moc and link time of the edges that
#       build ran (.ninja_log)
#   phase-times.sh report FILE
#       prints the phases recorded in FILE
set -uo pipefail

cmd=${1:?run or report}
file=${2:?phase file}
shift 2

case "$cmd" in
run)
  name=${1:?phase name}
  shift
  ninja_dir=""
  if [ "${1:-}" = "--ninja" ]; then
    ninja_dir=$2
    shift 2
  fi
  [ "${1:-}" = "--" ] && shift
  mkdir -p "$(dirname "$file")"
  log_lines=0
  if [ -n "$ninja_dir" ] && [ -f "$ninja_dir/.ninja_log" ]; then
    log_lines=$(wc -l <"$ninja_dir/.ninja_log")
  fi
  start=$(date +%s.%N)
  "$@"
  status=$?
  end=$(date +%s.%N)
  # `times` in this shell: its second line is what the children used.
  times_file=$(mktemp)
  times >"$times_file"
  cpu=$(tail -n 1 "$times_file" | awk '{ n = 0
      for (i = 1; i <= NF; i++) { split($i, p, "m"); n += p[1] * 60 + p[2] }
      printf "%.0f", n }')
  rm -f "$times_file"
  extra="cpu ${cpu} s"
  if [ -n "$ninja_dir" ] && [ -f "$ninja_dir/.ninja_log" ]; then
    # Fields: start ms, end ms, mtime, output, hash. An edge with several
    # outputs has a line for each: counted once. Objects are compiles, Qt's
    # automatic moc steps are moc, libraries and programs are links; the
    # rest (generators, copies) counts as other.
    extra="$extra, "$(tail -n +"$((log_lines + 1))" "$ninja_dir/.ninja_log" | awk -F'\t' '
      /^#/ { next }
      seen[$1 FS $2 FS $5]++ { next }
      { d = ($2 - $1) / 1000.0
        if ($4 ~ /\.o$/) { c += d; nc++ }
        else if ($4 ~ /_autogen\//) { m += d; nm++ }
        else if ($4 ~ /(\.so|\.a|\/[^.\/]+)$/) { l += d; nl++ }
        else { o += d; no++ } }
      END { printf "compile %.0f s (%d), moc %.0f s (%d), link %.0f s (%d), other %.0f s (%d)", c, nc, m, nm, l, nl, o, no }')
  fi
  secs=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", e - s }')
  printf '%s\t%s\t%s\t%s\n' "$name" "$secs" "$status" "$extra" >>"$file"
  exit $status
  ;;
report)
  [ -f "$file" ] || exit 0
  echo "== phase times (wall seconds; CPU, compile, moc and link summed over parallel jobs)"
  awk -F'\t' '{ t += $2; printf "  %-12s %8.1f s%s%s\n", $1, $2, ($3 == 0 ? "" : "  (failed)"), ($4 == "" ? "" : "  " $4) }
    END { printf "  %-12s %8.1f s\n", "total", t }' "$file"
  ;;
*)
  echo "phase-times: unknown command $cmd" >&2
  exit 2
  ;;
esac
