#!/usr/bin/env bash
# Screens of the session model picker and the session side panel for review,
# taken from a real display under a private Xvfb display.
#   scripts/view-screens.sh [output folder]
# TOLVANE_RUN_PRESET picks the build (dev by default; ci reuses the test build).
exec "$(dirname "$0")/screens-support/run-screens.sh" view-screens :96 "$@"
