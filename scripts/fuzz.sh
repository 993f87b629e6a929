#!/usr/bin/env bash
# Builds the fuzz driver with the sanitizers ("sanitize" preset, leak checking
# on) and feeds N mutated or random inputs (default 100000) to every decoder
# family: every fromJson type, both JSON readers of every hot answer, the event
# stream as the app reads it, the line splitter, the terminal frame codec,
# error bodies and the route builders (fuzz/README.md). Prints inputs, accepted
# inputs, slow inputs and time per family and the decoders that never accepted
# an input; a crash stops the run with the sanitizer's report and the input in
# build/sanitize/fuzz-crash-<family>.bin.
#   scripts/fuzz.sh [N] [seed]
set -euo pipefail
cd "$(dirname "$0")/.."
inputs="${1:-100000}"
seed="${2:-$(date +%s)}"
jobs="${TOLVANE_JOBS:-3}"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$jobs" --target tolvane-fuzz
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_stack_use_after_return=1:detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitizers/lsan-qt.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cd build/sanitize
status=0
./fuzz/tolvane-fuzz --inputs "$inputs" --seed "$seed" || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzz: FAILED (exit $status, seed $seed); see fuzz-crash-*.bin in build/sanitize" >&2
fi
exit "$status"
