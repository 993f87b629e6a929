#!/usr/bin/env bash
# Measures the speed the app is felt at, from outside, under Xvfb, in the
# release build (or the build named by --build):
#   start   exec to the first rail rows on the screen, against exec to the
#           first paint of a bare Qt window of the same size, both pinned to
#           the same cores: from saved copies (the profile keeps the session
#           list copy of an earlier run) and cold (a fresh profile every run);
#   idle    the app's processor time over --idle seconds with the demo fleet,
#           a conversation open and nothing happening, as a share of one core,
#           with its resident size at the end;
#   memory  (only when asked for) the app's resident and anonymous size 13 s
#           after the start with no conversation open, then after twenty
#           searches typed and erased key by key in the rail's search field
#           (--search-at, window coordinates), and 35 s after that.
# The app and the bare window run on --cores; the stand-in server (with
# --sessions extra generated sessions) and the screen watcher on
# --server-cores. Every figure is the median of --runs runs, printed with the
# runs and the load average.
#
#   scripts/felt.sh [--build DIR] [--runs N] [--idle SECONDS] [--sessions N]
#                   [--display :N] [--port P] [--cores A,B] [--server-cores C,D]
#                   [--only start|idle|memory] [--app PATH] [--before PATH] [--clicks "X,Y X,Y"]
#                   [--search-at X,Y]
#
# --before PATH measures a second build of the app (an earlier binary, its
# modules beside it) in the same start runs, interleaved with the app and the
# bare window, so a change is compared at one load.
#
# What the user waits for is read from the screen (tolvane-screen-watch polls
# it every 5 ms): the bare window's area painted, and lines of text in the
# rail's rows area (--rows-rect, screen coordinates of the window at the
# screen's top left, as Xvfb without a window manager places it). The app's
# own log line "DROVANIX first rail rows painted: …" is printed beside it.
# The idle run opens a conversation by clicking --clicks (by default the
# demo fleet's first pinned row, then the header's conversation switch).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
runs=5
idle=60
sessions=0
display=:99
port=18600
cores=12,13
server_cores=11,14
only=all
app=""
before=""
clicks="150,424 1008,55"
rows_rect="50,400,250,180"
search_at="140,255"
bare_rect="400,300,200,200"
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --sessions) sessions=$2; shift 2 ;;
    --display) display=$2; shift 2 ;;
    --port) port=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --server-cores) server_cores=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --app) app=$2; shift 2 ;;
    --before) before=$2; shift 2 ;;
    --clicks) clicks=$2; shift 2 ;;
    --rows-rect) rows_rect=$2; shift 2 ;;
    --search-at) search_at=$2; shift 2 ;;
    *) echo "felt.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
app=${app:-$build/TolvaneMac/tolvane-desktop}
homesim=$build/homesim/tolvane-homesim
bare=$build/bench/tolvane-bare-window
watch=$build/bench/tolvane-screen-watch
for program in "$app" "$homesim" "$bare" "$watch" ${before:+"$before"}; do
    [ -x "$program" ] || { echo "felt.sh: $program is not built (cmake --preset release && cmake --build build/release --target tolvane-desktop tolvane-homesim tolvane-bare-window tolvane-screen-watch)" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "felt.sh: Xvfb is needed" >&2; exit 2; }

work=$(mktemp -d)
password=felt-demo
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

TOLVANE_HOMESIM_PASSWORD=$password taskset -c "$server_cores" "$homesim" --port "$port" --sessions "$sessions" \
    >"$work/homesim.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

now_ms() { date +%s%3N; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) { print "n/a"; exit } if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Waits up to $2 seconds for a line matching $3 in file $1; prints the line.
wait_line() {
    local file=$1 limit=$2 pattern=$3 line
    for _ in $(seq $((limit * 20))); do
        line=$(grep -m1 -E "$pattern" "$file" 2>/dev/null || true)
        if [ -n "$line" ]; then echo "$line"; return 0; fi
        sleep 0.05
    done
    return 1
}

# Starts the app (or program $3) in profile $1 (fresh folders unless they exist), output to $2; echoes its pid.
start_app() {
    local profile=$1 log=$2 program=${3:-$app}
    mkdir -p "$profile/config" "$profile/data" "$profile/cache"
    XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" XDG_CACHE_HOME="$profile/cache" \
    TOLVANE_DEMO_SERVER="http://127.0.0.1:$port" TOLVANE_DEMO_PASSWORD=$password \
        taskset -c "$cores" "$program" >"$log" 2>&1 &
    echo $!
}

# Ends process $1 and waits until it is gone (up to 10 s): a program started
# in a command substitution is not this shell's child, so `wait` alone returns
# at once, and the next run would remove a profile the last one still writes.
stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
    for _ in $(seq 200); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.05; done
}

# Starts the screen watcher for rectangle $1 and test $2, output to $3; echoes its pid once it reads the screen.
start_watch() {
    local rect=$1 until=$2 out=$3 pid
    taskset -c "$server_cores" "$watch" --rect "$rect" --until "$until" --timeout 60 >"$out" 2>&1 &
    pid=$!
    wait_line "$out" 10 "^watching" >/dev/null || { echo "felt.sh: the screen watcher did not start" >&2; return 1; }
    echo "$pid"
}

# Milliseconds from exec to the app's (or program $2's) first rail rows on the screen, profile $1.
# A reading under 20 ms is the last run's window still on a busy X server
# (no program shows rows that soon after exec): the run is taken again.
app_start_ms() {
    local ms attempt fresh=0
    [ -d "$1" ] || fresh=1
    for attempt in 1 2 3; do
        # A cold run is taken again from a fresh profile too.
        if [ "$fresh" = 1 ]; then rm -rf "$1"; fi
        ms=$(app_start_once "$@") || return 1
        if [ "$ms" -ge 20 ]; then echo "$ms"; return 0; fi
        echo "felt.sh: a reading of $ms ms was the last window still on the screen; measuring again" >&2
        sleep 1
    done
    echo "felt.sh: no valid reading in three runs" >&2
    return 1
}

app_start_once() {
    local profile=$1 program=${2:-$app} log="$work/app-$RANDOM.log" seen="$work/seen-$RANDOM" t0 pid wpid line at
    wpid=$(start_watch "$rows_rect" text "$seen")
    t0=$(now_ms)
    pid=$(start_app "$profile" "$log" "$program")
    if ! line=$(wait_line "$seen" 60 "^seen at"); then
        stop "$pid"; stop "$wpid"; echo "felt.sh: no rows on the screen (see $log)" >&2; return 1
    fi
    at=${line##* }
    # Let the first load finish and the copy be written before the next run.
    sleep 3
    if [ "$program" = "$app" ]; then grep -m1 "DROVANIX first rail rows painted" "$log" >>"$work/log-lines" || true; fi
    stop "$pid"
    sleep 0.5
    echo $((at - t0))
}

bare_start_ms() {
    local ms attempt
    for attempt in 1 2 3; do
        ms=$(bare_start_once) || return 1
        if [ "$ms" -ge 10 ]; then echo "$ms"; return 0; fi
        echo "felt.sh: a bare reading of $ms ms was the last window still on the screen; measuring again" >&2
        sleep 1
    done
    echo "felt.sh: no valid bare reading in three runs" >&2
    return 1
}

bare_start_once() {
    local log="$work/bare-$RANDOM.log" seen="$work/seen-$RANDOM" t0 pid wpid line at
    wpid=$(start_watch "$bare_rect" painted "$seen")
    t0=$(now_ms)
    taskset -c "$cores" "$bare" >"$log" 2>&1 &
    pid=$!
    line=$(wait_line "$seen" 30 "^seen at") || { stop "$pid"; stop "$wpid"; echo "felt.sh: the bare window did not paint" >&2; return 1; }
    at=${line##* }
    stop "$pid"
    sleep 0.5
    echo $((at - t0))
}

echo "felt.sh: $(date -u '+%F %H:%M') UTC, build $build ($(basename "$app")), cores $cores, $sessions extra sessions, load $(cut -d' ' -f1-3 /proc/loadavg)"

if [ "$only" = all ] || [ "$only" = start ]; then
    : >"$work/bare" ; : >"$work/saved" ; : >"$work/cold" ; : >"$work/log-lines"
    : >"$work/before-saved" ; : >"$work/before-cold"
    saved_profile="$work/saved-profile"
    before_profile="$work/before-profile"
    app_start_ms "$saved_profile" >/dev/null # writes the saved copy
    if [ -n "$before" ]; then app_start_ms "$before_profile" "$before" >/dev/null; fi
    for i in $(seq "$runs"); do
        bare_start_ms >>"$work/bare"
        if [ -n "$before" ]; then app_start_ms "$before_profile" "$before" >>"$work/before-saved"; fi
        app_start_ms "$saved_profile" >>"$work/saved"
        if [ -n "$before" ]; then
            rm -rf "$work/cold-profile"
            app_start_ms "$work/cold-profile" "$before" >>"$work/before-cold"
        fi
        rm -rf "$work/cold-profile"
        app_start_ms "$work/cold-profile" >>"$work/cold"
    done
    b=$(median <"$work/bare")
    ratio() { awk -v a="$1" -v b="$b" 'BEGIN { printf "%.2f", a / b }'; }
    echo "start  bare window: $b ms  (runs: $(tr '\n' ' ' <"$work/bare"))"
    for kind in saved cold; do
        label="from saved copies"
        [ "$kind" = cold ] && label="cold"
        if [ -n "$before" ]; then
            v=$(median <"$work/before-$kind")
            echo "start  before ($before) $label: $v ms, $(ratio "$v")x  (runs: $(tr '\n' ' ' <"$work/before-$kind"))"
        fi
        v=$(median <"$work/$kind")
        echo "start  app $label: $v ms, $(ratio "$v")x  (runs: $(tr '\n' ' ' <"$work/$kind"))"
    done
    if [ -s "$work/log-lines" ]; then echo "start  the app's own lines:"; sed 's/^/       /' "$work/log-lines"; fi
fi

if [ "$only" = all ] || [ "$only" = idle ]; then
    : >"$work/idle"; : >"$work/rss"
    ticks=$(getconf CLK_TCK)
    for i in $(seq "$runs"); do
        profile="$work/idle-profile"
        log="$work/idle-$i.log"
        seen="$work/idle-seen-$i"
        wpid=$(start_watch "$rows_rect" text "$seen")
        pid=$(start_app "$profile" "$log")
        wait_line "$seen" 60 "^seen at" >/dev/null || { stop "$pid"; stop "$wpid"; echo "felt.sh: no rows on the screen" >&2; exit 1; }
        sleep 4
        window=$(xdotool search --pid "$pid" --onlyvisible --name . 2>/dev/null | head -n1 || true)
        if [ -n "$window" ]; then
            xdotool windowfocus "$window" 2>/dev/null || true
            # A conversation: each of --clicks (window coordinates) in turn.
            for point in $clicks; do
                xdotool mousemove --window "$window" "${point%,*}" "${point#*,}" click 1
                sleep 2
            done
            # The pointer leaves the window, as a user's hand leaves the mouse.
            xdotool mousemove 1590 990
        else
            echo "felt.sh: the app's window was not found; measuring without a conversation" >&2
        fi
        sleep 6
        read -r before < <(awk '{ print $14 + $15 }' "/proc/$pid/stat")
        sleep "$idle"
        read -r after < <(awk '{ print $14 + $15 }' "/proc/$pid/stat")
        rss=$(awk '/VmRSS/ { print int($2 / 1024) }' "/proc/$pid/status")
        stop "$pid"
        awk -v t=$((after - before)) -v hz="$ticks" -v s="$idle" 'BEGIN { printf "%.2f\n", 100 * t / hz / s }' >>"$work/idle"
        echo "$rss" >>"$work/rss"
    done
    echo "idle   over ${idle} s: $(median <"$work/idle") % of a core  (runs: $(tr '\n' ' ' <"$work/idle")), resident $(median <"$work/rss") MB (runs: $(tr '\n' ' ' <"$work/rss"))"
fi
if [ "$only" = memory ]; then
    : >"$work/mem-start"; : >"$work/mem-search"; : >"$work/mem-later"
    # "resident MB anonymous MB" of process $1.
    sizes() { awk '/VmRSS/ { r = int($2 / 1024) } /RssAnon/ { a = int($2 / 1024) } END { print r " " a }' "/proc/$1/status"; }
    for i in $(seq "$runs"); do
        profile="$work/memory-profile-$i"
        pid=$(start_app "$profile" "$work/memory-$i.log")
        sleep 13
        sizes "$pid" >>"$work/mem-start"
        window=$(xdotool search --pid "$pid" --onlyvisible --name . 2>/dev/null | head -n1 || true)
        if [ -z "$window" ]; then stop "$pid"; echo "felt.sh: the app's window was not found" >&2; exit 1; fi
        xdotool windowfocus "$window" 2>/dev/null || true
        xdotool mousemove --window "$window" "${search_at%,*}" "${search_at#*,}" click 1
        sleep 0.5
        # Sessions "gen-NNNN-…": each search names a hundred of them.
        for n in 00 05 10 15 20 25 30 35 40 45 01 06 11 16 21 26 31 36 41 46; do
            xdotool type --delay 120 "gen-$n"
            sleep 1
            for _ in 1 2 3 4 5 6; do xdotool key --delay 120 BackSpace; done
            sleep 1
        done
        sleep 3
        sizes "$pid" >>"$work/mem-search"
        sleep 35
        sizes "$pid" >>"$work/mem-later"
        stop "$pid"
    done
    for phase in start search later; do
        f="$work/mem-$phase"
        echo "memory $phase: resident $(cut -d' ' -f1 "$f" | median) MB, anonymous $(cut -d' ' -f2 "$f" | median) MB  (runs: $(tr '\n' ';' <"$f"))"
    done
fi
echo "felt.sh: load at the end $(cut -d' ' -f1-3 /proc/loadavg)"
