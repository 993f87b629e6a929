#!/usr/bin/env bash
# Screens of the session header and its information sheet (light and dark) for
# review, taken from a real display under a private Xvfb display.
#   scripts/header-screens.sh [output folder]
# TOLVANE_RUN_PRESET picks the build (dev by default; ci reuses the test build).
exec "$(dirname "$0")/screens-support/run-screens.sh" header-screens :97 "$@"
