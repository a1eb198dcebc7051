#!/usr/bin/env bash
# Starts the client from the build's bin folder with a demo profile under the
# build folder (its own HOME and XDG folders, never the user's).
#
# Without VELMORA_SERVER the local conference server of tests/peer is started
# on a free loopback port with the shared demo configuration, the profile
# points the client at it (web service 127.0.0.1), and the server is stopped
# when the client exits. With VELMORA_SERVER=HOST:PORT the profile points at
# that front server instead (web service VELMORA_WEB_SERVICE, default
# http://HOST/) and no local server is started.
set -euo pipefail
bin=$(cd "${1:?bin folder}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$bin/.." && pwd)

if [ ! -x "$bin/Velmora" ]; then
  echo "The Velmora client is not built yet; run 'make build' first."
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. Run it under a virtual display: xvfb-run -a make run"
  exit 1
fi

home="$build/run-home"
mkdir -p "$home"
export HOME="$home"
export XDG_CONFIG_HOME="$home/.config"
export XDG_DATA_HOME="$home/.local/share"

if [ -n "${VELMORA_SERVER:-}" ]; then
  web=${VELMORA_WEB_SERVICE:-http://${VELMORA_SERVER%:*}/}
  "$bin/velmora-profile" --front "$VELMORA_SERVER" --web "$web"
  echo "Velmora: front server $VELMORA_SERVER, web service $web, profile in $home"
  exec "$bin/Velmora" "$@"
fi

config="$root/tests/peer/demo/velmora-demo.json"
log="$build/run-home/peer_conference.log"
# The server runs until its standard input closes; the coprocess keeps it open.
coproc SERVER { exec "$bin/peer_conference" --port 0 --config "$config" 2>"$log"; }
server_pid=$SERVER_PID
cleanup() { kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT

port=""
while read -r -t 20 word value <&"${SERVER[0]}"; do
  if [ "$word" = "PORT" ]; then port=$value; break; fi
done
if [ -z "$port" ]; then
  echo "The local conference server did not start; see $log"
  exit 1
fi

"$bin/velmora-profile" --front "127.0.0.1:$port" --web "http://127.0.0.1/"
echo "Velmora: local conference server on 127.0.0.1:$port (log $log), profile in $home"
set +e
"$bin/Velmora" "$@"
rc=$?
set -e
exit $rc
