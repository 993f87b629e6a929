#!/usr/bin/env bash
# Builds a sanitizer preset, optimised (-O1, so code that only links or only
# misbehaves with inlining shows too), and runs the tests under it:
#
#   scripts/sanitize.sh [ctest arguments...]
#       "sanitize": AddressSanitizer + UndefinedBehaviorSanitizer + float-cast-overflow,
#       with leak checking (suppressions for Qt's own allocations only, in
#       scripts/sanitizers/lsan-qt.supp). The whole suite, e.g. -R Json to narrow it.
#   scripts/sanitize.sh --thread [ctest arguments...]
#       "tsan": ThreadSanitizer over the suites with worker threads (the drafts
#       writer, the file writer, instant-load, image decoding, markdown parsing
#       in the prewarm, the rail load helper).
#
# Every test runs through scripts/sanitizers/run-test.sh: a sanitizer report
# from the test or from any process it starts (the app, the stand-in server, a
# crash driver) fails that test. TOLVANE_SANITIZE_TARGETS builds only the
# named targets (e.g. "tolvane_kit_tests"); TOLVANE_JOBS sets the build jobs
# (default 3). CI runs the plain suite (scripts/test.sh); run this before
# handing in changes that touch memory, threads, coroutines or number
# conversions.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${TOLVANE_JOBS:-3}"
preset=sanitize
if [ "${1:-}" = "--thread" ]; then
  preset=tsan
  shift
fi
start=$(date +%s)
cmake --preset "$preset"
targets=()
if [ -n "${TOLVANE_SANITIZE_TARGETS:-}" ]; then
  for target in $TOLVANE_SANITIZE_TARGETS; do targets+=(--target "$target"); done
elif [ "$preset" = tsan ]; then
  targets=(--target tolvane_kit_tests --target tolvane_kit_ui_tests --target tolvane_mac_tests)
fi
cmake --build --preset "$preset" -j"$jobs" "${targets[@]}"
echo "Sanitized build time ($preset): $(( $(date +%s) - start )) s"

export QT_QPA_PLATFORM=offscreen
supp="$PWD/scripts/sanitizers"
if [ "$preset" = tsan ]; then
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan-qt.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
  threaded='DiskStore|DraftWorkspace|DraftCrash|ConversationWorkspace|AtomicFileWriter|InstantLoadStore|ConversationCache|SessionListCache|SessionAttachmentImageDecoder|SessionConversationPrewarm|FleetSidebarLoadHelper'
  ctest --preset tsan -j"$jobs" -R "$threaded" "$@"
else
  # Stack frames of returned functions stay poisoned, so a coroutine or lambda
  # that reads a dead frame is reported; the first report stops the test.
  export ASAN_OPTIONS="detect_stack_use_after_return=1:detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export LSAN_OPTIONS="suppressions=$supp/lsan-qt.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
  ctest --preset sanitize -j"$jobs" "$@"
fi
echo "Sanitized build and test time ($preset): $(( $(date +%s) - start )) s"
