#!/usr/bin/env bash
# Starts a second client against the servers of a running `make run`, with a
# profile of its own (HOME, XDG folders and run-time folder under the first
# run's home), so that two demo users can chat and meet on one machine.
# VELMORA_RUN_HOME names the first run's home as for `make run`;
# VELMORA_SECOND_HOME moves the second profile elsewhere.
set -euo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
shift
build=$(cd "$bin/.." && pwd)

. "$(dirname "$0")/client-checks.sh"
client_checks "Run it on the display of the first client, for example DISPLAY=:99 make run-second"

first="${VELMORA_RUN_HOME:-$build/run-home}"
servers="$first/servers.env"
pid=""
data_folder=""
data_file_key=""
profile_args=()
if [ -f "$servers" ]; then
  while IFS= read -r line; do
    case "$line" in
      pid=*) pid=${line#pid=} ;;
      data_folder=*) data_folder=${line#data_folder=} ;;
      data_file_key=*) data_file_key=${line#data_file_key=} ;;
      profile=*) profile_args+=("${line#profile=}") ;;
    esac
  done <"$servers"
fi
if [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null || [ ${#profile_args[@]} -eq 0 ]; then
  echo "No running 'make run' found (its servers are listed in $servers while it runs)."
  echo "Start the first client with 'make run' (or 'xvfb-run -a make run'), then run 'make run-second'."
  exit 1
fi

home="${VELMORA_SECOND_HOME:-$first/second}"
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
export XDG_DATA_HOME="$home/.local/share"
# The single-instance lock lives in the run-time folder: a folder of its own
# lets this client run beside the first.
export XDG_RUNTIME_DIR="$home/runtime"
export VELMORA_DATA_FOLDER="$data_folder"
export VELMORA_DATA_FILE_KEY="$data_file_key"
# As the first client: test devices where the machine has none.
export VELMORA_TEST_DEVICES="${VELMORA_TEST_DEVICES:-1}"

"$bin/velmora-profile" "${profile_args[@]}"
echo "Velmora: a second client against the servers of the running 'make run', profile in $home;" \
  "sign in as another demo user (alice, bob or carol, password <name>-demo)"
exec "$bin/Velmora" "$@"
