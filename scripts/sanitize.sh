#!/usr/bin/env bash
# Builds the "sanitize" preset (GCC, AddressSanitizer + UndefinedBehaviorSanitizer
# + float-cast-overflow) and runs the whole test suite under it. CI runs the
# plain suite (scripts/test.sh); run this before handing in changes that touch
# memory, coroutines or number conversions.
#   scripts/sanitize.sh [ctest arguments...]     e.g. scripts/sanitize.sh -R Json
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${TOLVANE_JOBS:-3}"
start=$(date +%s)
cmake --preset sanitize
cmake --build --preset sanitize -j"$jobs"
echo "Sanitized build time: $(( $(date +%s) - start )) s"
export QT_QPA_PLATFORM=offscreen
# Stack frames of returned functions stay poisoned, so a coroutine or lambda
# that reads a dead frame is reported; the first report stops the test.
export ASAN_OPTIONS="detect_stack_use_after_return=1:detect_leaks=0:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
ctest --preset sanitize -j"$jobs" "$@"
echo "Sanitized build and test time: $(( $(date +%s) - start )) s"
