#!/usr/bin/env bash
# Times the desktop's start with the web library (Qt WebEngine) linked against
# the same app linked without it, side by side in one run under Xvfb: from
# exec to the first paint of the main window (read from the screen by
# tolvane-screen-watch, as scripts/felt.sh does), the two programs taking
# turns, each in a profile of its own that an untimed first start filled.
# Prints the medians of --runs runs and their ratio.
#
#   scripts/web-start.sh [--build DIR] [--runs N] [--display :N] [--port P]
#                        [--cores A,B] [--server-cores C,D]
#
# Needs, in the release build: cmake --build build/release --target tolvane-desktop
#   tolvane-desktop-without-web tolvane-homesim tolvane-screen-watch
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
runs=5
display=:99
port=18600
cores=0,1
server_cores=2,3
rect="400,300,200,200"
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --display) display=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --server-cores) server_cores=$2; shift 2 ;;
    *) echo "web-start.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
with_web=$build/TolvaneMac/tolvane-desktop
without_web=$build/bench/tolvane-desktop-without-web
homesim=$build/homesim/tolvane-homesim
watch=$build/bench/tolvane-screen-watch
for program in "$with_web" "$without_web" "$homesim" "$watch"; do
    [ -x "$program" ] || { echo "web-start.sh: $program is not built" >&2; exit 2; }
done

work=$(mktemp -d)
password=web-start-demo
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

export DISPLAY=$display
if ! xdpyinfo >/dev/null 2>&1; then
    Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

TOLVANE_HOMESIM_PASSWORD=$password taskset -c "$server_cores" "$homesim" --port "$port" >"$work/homesim.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

now_ms() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Milliseconds from exec of program $1 (profile $2) to its window painted.
start_ms() {
    local program=$1 profile=$2 seen="$work/seen-$RANDOM" log="$work/app-$RANDOM.log" wpid pid t0 line
    mkdir -p "$profile/config" "$profile/data" "$profile/cache"
    taskset -c "$server_cores" "$watch" --rect "$rect" --until painted --timeout 60 >"$seen" 2>&1 &
    wpid=$!
    for _ in $(seq 200); do grep -q "^watching" "$seen" 2>/dev/null && break; sleep 0.05; done
    t0=$(now_ms)
    XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" XDG_CACHE_HOME="$profile/cache" \
    TOLVANE_DEMO_SERVER="http://127.0.0.1:$port" TOLVANE_DEMO_PASSWORD=$password \
        taskset -c "$cores" "$program" >"$log" 2>&1 &
    pid=$!
    line=""
    for _ in $(seq 1200); do
        line=$(grep -m1 "^seen at" "$seen" 2>/dev/null || true)
        [ -n "$line" ] && break
        sleep 0.05
    done
    sleep 1
    kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
    kill "$wpid" 2>/dev/null || true; wait "$wpid" 2>/dev/null || true
    [ -n "$line" ] || { echo "web-start.sh: $program painted nothing (see $log)" >&2; return 1; }
    sleep 0.5
    echo $((${line##* } - t0))
}

echo "web-start.sh: $(date -u '+%F %H:%M') UTC, build $build, cores $cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
start_ms "$with_web" "$work/with" >/dev/null
start_ms "$without_web" "$work/without" >/dev/null
: >"$work/with.ms"; : >"$work/without.ms"
for _ in $(seq "$runs"); do
    start_ms "$with_web" "$work/with" >>"$work/with.ms"
    start_ms "$without_web" "$work/without" >>"$work/without.ms"
done
w=$(median <"$work/with.ms"); wo=$(median <"$work/without.ms")
echo "start  without the web library: $wo ms  (runs: $(tr '\n' ' ' <"$work/without.ms"))"
echo "start  with the web library: $w ms  (runs: $(tr '\n' ' ' <"$work/with.ms"))"
echo "start  with / without: $(awk -v a="$w" -v b="$wo" 'BEGIN { printf "%.2f", a / b }')"
echo "web-start.sh: load at the end $(cut -d' ' -f1-3 /proc/loadavg)"
