#!/usr/bin/env bash
# Every felt-speed figure in one run, as one table.
#
#   scripts/felt-all.sh [--build DIR] [--before DIR] [--cores A,B]
#                       [--server-cores C,D] [--quick] [--only REGEX]
#                       [--display :N] [--port P]
#
# --build is a release build (default build/release); --before, when given, is a
# second build of an earlier binary. Every benchmark program behind a figure runs
# pinned to --cores (default 2,3) with --benchmark_repetitions=5 and
# --benchmark_report_aggregates_only=true, its JSON written to a file and read
# back; scripts/felt.sh measures the start (against a bare Qt window, from saved
# copies and cold, with the demo fleet and with 5,000 extra sessions) and the
# idle processor time (demo fleet and 5,000 sessions, each with a conversation
# open), the app on --cores and the stand-in server and screen watcher on
# --server-cores (default 4,5). With --before the two builds take turns program
# by program, the order swapped each time, so both see the same load.
#
# The table gives each figure, its goal, the median before and after, after /
# before, and whether the goal is met; above it the date, the cores, the load
# (`uptime`) at the start and the end, and for each build the commit its source
# tree is at (the build's CMakeCache names the tree; uncommitted changes noted).
#
# --quick runs each benchmark once (no repetitions), each felt.sh figure once
# and the idle figures over 10 s: a check that every row gets a number, not a
# figure to quote. --only REGEX keeps the figures whose name matches.
#
# A missing program, a benchmark absent from a program's output or a counter
# absent from a benchmark's result stops the run with a message and exit
# status 1: no row is ever printed without a measured value.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
before=""
cores=2,3
server_cores=4,5
quick=0
only=""
display=:97
port=18697
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --before) before=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --server-cores) server_cores=$2; shift 2 ;;
    --quick) quick=1; shift ;;
    --only) only=$2; shift 2 ;;
    --display) display=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    -h|--help) sed -n '2,30p' "$0"; exit 0 ;;
    *) echo "felt-all.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
command -v python3 >/dev/null || { echo "felt-all.sh: python3 is needed" >&2; exit 2; }
[ -d "$build" ] || { echo "felt-all.sh: no build at $build (cmake --preset release && cmake --build build/release -j3)" >&2; exit 2; }
[ -z "$before" ] || [ -d "$before" ] || { echo "felt-all.sh: no build at $before" >&2; exit 2; }

export FELT_ALL_BUILD=$build FELT_ALL_BEFORE=$before FELT_ALL_CORES=$cores FELT_ALL_SERVER_CORES=$server_cores
export FELT_ALL_QUICK=$quick FELT_ALL_ONLY=$only FELT_ALL_DISPLAY=$display FELT_ALL_PORT=$port
exec python3 scripts/felt_all.py
