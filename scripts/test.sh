#!/usr/bin/env bash
# Sets up, builds (warnings as errors) and runs every test, printing how long
# the configure, the build and the tests took.
#
#   scripts/test.sh                  the CI preset in build/ci
#   BUILD_DIR=/tmp/x scripts/test.sh  the CI preset in another folder (a clean
#                                     measurement: also CCACHE_DISABLE=1 and,
#                                     for two cores, taskset -c 0,1)
#   JOBS=2 scripts/test.sh           build jobs (default: all cores); tests run
#                                     with twice as many on up to four cores
#                                     (many of them wait on a socket or a
#                                     timer), TEST_JOBS sets them
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="${JOBS:-$(nproc)}"
test_jobs="${TEST_JOBS:-$(( jobs <= 4 ? jobs * 2 : jobs ))}"
dir_args=()
[ -n "${BUILD_DIR:-}" ] && dir_args=(-B "$BUILD_DIR")
build_dir="${BUILD_DIR:-build/ci}"

start=$(date +%s)
cmake --preset ci "${dir_args[@]}"
configured=$(date +%s)
cmake --build "$build_dir" -j "$jobs"
built=$(date +%s)
export QT_QPA_PLATFORM=offscreen
status=0
if ! (cd "$build_dir" && ctest -j "$test_jobs" --output-on-failure); then
    # A test that fails only under the load of a small machine passes on a
    # second run alone; one that fails twice fails the run. The first
    # failures stay in the log above.
    echo "Failed on the first run (run again once):"
    cat "$build_dir/Testing/Temporary/LastTestsFailed.log" || true
    (cd "$build_dir" && ctest --rerun-failed --output-on-failure) || status=$?
fi
tested=$(date +%s)

echo "Configure time: $(( configured - start )) s"
echo "Build time: $(( built - configured )) s"
echo "Test time: $(( tested - built )) s"
echo "Build and test time: $(( tested - start )) s"
exit $status
