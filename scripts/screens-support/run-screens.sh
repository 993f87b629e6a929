#!/usr/bin/env bash
# Builds one review-screen tool and runs it under a private Xvfb display:
#   scripts/screens-support/run-screens.sh <tool> <default display> [output folder]
# The PNGs go to the folder given (default: build/<preset>/screens).
# TOLVANE_RUN_PRESET picks the build (dev by default; ci reuses the test build);
# TOLVANE_SCREENS_DISPLAY overrides the display.
set -euo pipefail
cd "$(dirname "$0")/../.."
tool=$1
preset=${TOLVANE_RUN_PRESET:-dev}
out=${3:-build/$preset/screens}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target "tolvane-$tool"
command -v Xvfb >/dev/null || { echo "Xvfb is needed (apt-get install xvfb)" >&2; exit 1; }
display=${TOLVANE_SCREENS_DISPLAY:-$2}
Xvfb "$display" -screen 0 1280x1000x24 -nolisten tcp &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
DISPLAY="$display" QT_QPA_PLATFORM=xcb "build/$preset/scripts/$tool/tolvane-$tool" "$out"
