#!/usr/bin/env bash
# Sets up, builds and runs Tolvane Desktop. Until a real server is configured it
# talks to the stand-in home server with its demo fleet on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset dev
cmake --build --preset dev --target tolvane-desktop tolvane-homesim
port=${TOLVANE_HOMESIM_PORT:-8787}
build/dev/homesim/tolvane-homesim --port "$port" &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
export TOLVANE_DEMO_SERVER="http://127.0.0.1:$port"
build/dev/TolvaneMac/tolvane-desktop "$@"
