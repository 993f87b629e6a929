#!/usr/bin/env bash
# Sets up, builds (warnings as errors) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
start=$(date +%s)
cmake --preset ci
cmake --build --preset ci
echo "Build time: $(( $(date +%s) - start )) s"
export QT_QPA_PLATFORM=offscreen
ctest --preset ci
echo "Build and test time: $(( $(date +%s) - start )) s"
