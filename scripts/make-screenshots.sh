#!/usr/bin/env bash
# Makes the README's pictures ("What it looks like") from the real windows:
# the looks test starts the client in-process against the local servers of
# `make run` (conference, REST, IM and the scripted participant), shows the
# welcome, home and meeting windows offscreen and saves what each paints.
# The three pictures are then copied into docs/.
#
#   scripts/make-screenshots.sh [BUILD_FOLDER]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)

cmake --build "$build" --target test_app_looks
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest -R '^app_looks_scale1$' --output-on-failure)

out="$build/tests/app_shell/looks/scale1"
mkdir -p "$root/docs"
cp "$out/welcome.png" "$root/docs/welcome.png"
cp "$out/home_VlMainHome.png" "$root/docs/home.png"
cp "$out/meeting.png" "$root/docs/meeting.png"
echo "docs/welcome.png, docs/home.png and docs/meeting.png made from $out"
