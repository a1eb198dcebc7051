# Sourced by run-client.sh and run-second.sh: stops with a message when the
# client is not built or there is no display. $bin is the bin folder; $1 is
# the hint for running without a display.
client_checks() {
  if [ ! -x "$bin/Velmora" ]; then
    echo "The Velmora client is not built yet; run 'make build' first."
    exit 1
  fi
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found. $1"
    exit 1
  fi
}
