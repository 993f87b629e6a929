#!/usr/bin/env bash
# The launcher of every test in the sanitized builds (their
# CMAKE_CROSSCOMPILING_EMULATOR, which CMake before 3.29 puts before every test
# command; CMAKE_TEST_LAUNCHER from 3.29 on). Sanitizer reports of the test and of every
# process it starts (the desktop app, the stand-in server, crash drivers) go to
# a log folder of this run; any report there fails the test, even one written by
# a child whose exit status the test never looks at.
#   run-test.sh <test executable> [arguments...]
set -u
logs=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-sanitizer.XXXXXX")
for var in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS; do
  export "$var=${!var:+${!var}:}log_path=$logs/report"
done
"$@"
status=$?
shopt -s nullglob
reports=("$logs"/report*)
if [ "${#reports[@]}" -gt 0 ]; then
  for report in "${reports[@]}"; do
    echo "==== sanitizer report of process ${report##*.} ====" >&2
    cat "$report" >&2
  done
  echo "run-test.sh: ${#reports[@]} sanitizer report(s); the test fails" >&2
  [ "$status" -eq 0 ] && status=1
fi
rm -rf "$logs"
exit "$status"
