#!/usr/bin/env bash
# Screens of the session model picker and the session side panel for
# review, taken from a real display: builds tolvane-view-screens and runs it
# under a private Xvfb display. The PNGs go to the folder given (default:
# build/<preset>/screens).
#   scripts/view-screens.sh [output folder]
# TOLVANE_RUN_PRESET picks the build (dev by default; ci reuses the test build).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${TOLVANE_RUN_PRESET:-dev}
out=${1:-build/$preset/screens}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target tolvane-view-screens
command -v Xvfb >/dev/null || { echo "Xvfb is needed (apt-get install xvfb)" >&2; exit 1; }
display=${TOLVANE_SCREENS_DISPLAY:-:96}
Xvfb "$display" -screen 0 1280x1000x24 -nolisten tcp &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
DISPLAY="$display" QT_QPA_PLATFORM=xcb build/$preset/scripts/view-screens/tolvane-view-screens "$out"
