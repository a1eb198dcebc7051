#!/usr/bin/env bash
# Starts the client from the build's bin folder.
set -euo pipefail
bin=${1:?bin folder}
if [ ! -x "$bin/Velmora" ]; then
  echo "The Velmora client is not built yet: this tree holds the engine's foundation, the session layer and their tests so far."
  echo "Run 'make test' to build and test what exists."
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. Run it under a virtual display: xvfb-run -a make run"
  exit 1
fi
exec "$bin/Velmora" "$@"
