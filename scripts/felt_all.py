"""Runs every felt-speed figure and prints one table (started by scripts/felt-all.sh).

Settings come from the environment felt-all.sh sets. Benchmarks write Google
Benchmark JSON to a file (their stdout also carries the ratio lines the bench
main prints); felt.sh's lines are read for the outside figures. Anything
missing ends the run with exit status 1 and says what is missing.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time


class Missing(Exception):
    pass


BUILD = os.environ["FELT_ALL_BUILD"]
BEFORE = os.environ.get("FELT_ALL_BEFORE", "")
CORES = os.environ["FELT_ALL_CORES"]
SERVER_CORES = os.environ["FELT_ALL_SERVER_CORES"]
QUICK = os.environ.get("FELT_ALL_QUICK") == "1"
ONLY = os.environ.get("FELT_ALL_ONLY", "")
DISPLAY = os.environ["FELT_ALL_DISPLAY"]
PORT = os.environ["FELT_ALL_PORT"]

# Each figure: (name, goal text, comparison, limit, measure). A measure is
#   ("time", program, benchmark)               the median wall (or manual) time, ms
#   ("counter", program, benchmark, counter)    the median of a counter
#   ("ratio", program, numerator, denominator)  medians' ratio, as TOLVANE_BENCH_RATIO
#   ("felt", run, key)                          a figure felt.sh printed
FIGURES = [
    ("1 search decode / bare parse (5,000 rows)", "≤ 1.0", "<=", 1.0,
     ("ratio", "session_search", "BM_DecodeSearchAnswer5000", "BM_BareParse5000")),
    ("1 page decode / bare parse (500 events)", "≤ 1.0", "<=", 1.0,
     ("ratio", "chat_records", "BM_PageDecode", "BM_BarePagesParse")),
    ("1 helper decode / bare parse (5,000 rows)", "≤ 1.0", "<=", 1.0,
     ("ratio", "json_decode", "BM_HelperDecode", "BM_BareParse")),
    ("1 organize + count, 5,000 rows (ms)", "≤ 2.8 ms", "<=", 2.8,
     ("time", "railcontrols", "BM_RailTileTapOrganizeAndCount5000")),
    ("1 organiser search keystroke (ms)", "< 8 ms", "<", 8.0,
     ("time", "organizer", "BM_ResolveProjectionKeystroke5000")),
    ("1 organiser keystroke / bare predicate", "≤ 6", "<=", 6.0,
     ("ratio", "organizer", "BM_ResolveProjectionKeystroke5000", "BM_BareMatchesTrimmed5000")),
    ("1 page window: first paint, 10,000 events (worst ms)", "≤ 50 ms", "<=", 50.0,
     ("counter", "transcript_view", "BM_FirstPaint/10000/iterations:5", "worst_ms")),
    ("1 page window: first paint, 100,000 events (worst ms)", "≤ 50 ms", "<=", 50.0,
     ("counter", "transcript_view", "BM_FirstPaint/100000/iterations:5", "worst_ms")),
    ("2 idle, demo fleet + chat (% of a core)", "< 1 %", "<", 1.0, ("felt", "idle", "idle")),
    ("2 idle, 5,000 sessions + chat (% of a core)", "< 2 %", "<", 2.0, ("felt", "idle5000", "idle")),
    ("3 start from saved copies / bare window", "≤ 1.2×", "<=", 1.2, ("felt", "start", "saved")),
    ("3 start cold / bare window", "≤ 1.5×", "<=", 1.5, ("felt", "start", "cold")),
    ("3 start, 5,000 sessions, saved copies / bare", "≤ 1.5×", "<=", 1.5, ("felt", "start5000", "saved")),
    ("3 start, 5,000 sessions, cold / bare", "≤ 1.5×", "<=", 1.5, ("felt", "start5000", "cold")),
    ("4 rail keystroke to repaint, 5,000 (ms)", "≤ 16 ms", "<=", 16.0,
     ("time", "raillist", "BM_RailListKeystroke5000")),
    ("4 rail widening keystroke to repaint, 5,000 (ms)", "≤ 16 ms", "<=", 16.0,
     ("time", "raillist", "BM_RailListWidenKeystroke5000")),
    ("4 rail keystroke, worst (cold) (ms)", "≤ 16 ms", "<=", 16.0,
     ("counter", "raillist", "BM_RailListKeystroke5000", "worst_ms")),
    ("4 RSS at the end of the idle run, 5,000 sessions (MB)", "< 100 MB", "<", 100.0,
     ("felt", "idle5000", "rss")),
    ("4 RSS after start, 5,000 sessions (MB)", "< 100 MB", "<", 100.0, ("felt", "rss5000", "start")),
    ("4 RSS after filtering, 5,000 sessions (MB)", "< 100 MB", "<", 100.0, ("felt", "rss5000", "filtered")),
    ("5 composer keystroke+repaint / bare edit", "≤ 1.5", "<=", 1.5,
     ("ratio", "composer", "BM_ComposerKeystroke/iterations:400", "BM_BarePlainTextEdit/iterations:400")),
    ("6 terminal: parse-only / whole path", "≥ 0.8", ">=", 0.8,
     ("ratio", "terminal", "BM_ParseOnly/iterations:2/real_time", "BM_TerminalPath/iterations:2/real_time")),
    ("6 terminal max stall (ms)", "≤ 16 ms", "<=", 16.0,
     ("counter", "terminal", "BM_TerminalPath/iterations:2/real_time", "max_stall_ms")),
    ("7 transcript append + loop turn (ms)", "≤ 2 ms", "<=", 2.0,
     ("time", "transcript_view", "BM_AppendOne/iterations:200")),
    ("7 transcript worst scroll frame (ms)", "≤ 16 ms", "<=", 16.0,
     ("counter", "transcript_view", "BM_ScrollWindow/iterations:1", "worst_frame_ms")),
    ("8 widgets under the rail after 500 workers", "= 0", "==", 0.0,
     ("counter", "action_flows", "BM_Workers500Expand/500/manual_time", "widgets")),
    # Repaints per answer over the whole run: the first answer of a run may paint once.
    ("10 header: repaints per unchanged poll", "< 0.01", "<", 0.01,
     ("counter", "header", "BM_PollUnchangedAnswer", "repaints")),
    ("10 header: shimmer frame area (%)", "≤ 10 %", "<=", 10.0,
     ("counter", "header", "BM_ShimmerFrame", "frame_area_percent")),
    ("10 header: caret frame area (%)", "≤ 10 %", "<=", 10.0,
     ("counter", "header", "BM_CaretFrame", "frame_area_percent")),
    ("10 header_tail: refresh main-thread time (ms)", "≤ 1 ms", "<=", 1.0,
     ("time", "header_tail", "BM_SearchRefreshMainThread/manual_time")),
    ("10 header_tail: compare unchanged / changed", "≤ 0.6", "<=", 0.6,
     ("ratio", "header_tail", "BM_CompareUnchanged/manual_time", "BM_CompareChanged/manual_time")),
    ("10 header_tail: history 20,000 / 10,000", "≤ 2.2", "<=", 2.2,
     ("ratio", "header_tail", "BM_HistoryText20000/manual_time", "BM_HistoryText10000/manual_time")),
    ("10 fleet_sidebar: install / decode (2,000)", "≤ 0.10", "<=", 0.10,
     ("ratio", "fleet_sidebar", "BM_SnapshotInstall2000/manual_time", "BM_SnapshotDecode2000/manual_time")),
    ("10 fleet_sidebar: organise passes on install", "= 1", "==", 1.0,
     ("counter", "fleet_sidebar", "BM_SnapshotInstall2000/manual_time", "organise_passes")),
    ("10 fleet_sidebar: reload 304 / changed", "≤ 0.01", "<=", 0.01,
     ("ratio", "fleet_sidebar", "BM_Reload304/manual_time", "BM_ReloadChanged/manual_time")),
    ("10 action_flows: connect keystroke (ms)", "< 8 ms", "<", 8.0,
     ("time", "action_flows", "BM_RudezConnectKeystroke/2000")),
    ("10 action_flows: keystroke / filterable list", "≤ 2", "<=", 2.0,
     ("ratio", "action_flows", "BM_RudezConnectKeystroke/2000", "BM_FilterableListKeystroke/2000")),
    ("10 main_window_tabs: 20 open / 2 open", "≤ 1.5", "<=", 1.5,
     ("ratio", "main_window_tabs", "BM_Switch20Open/manual_time", "BM_Switch2Open/manual_time")),
    ("10 remote_terminals: direct / through client", "≥ 0.8", ">=", 0.8,
     ("ratio", "remote_terminals", "BM_WidgetDirect/iterations:3/real_time",
      "BM_TtydThroughClient/iterations:3/real_time")),
    ("10 remote_terminals: stall through client (ms)", "≤ 16 ms", "<=", 16.0,
     ("counter", "remote_terminals", "BM_TtydThroughClient/iterations:3/real_time", "max_stall_ms")),
    ("10 remote_terminals: refresh of 200 (main ms)", "< 5 ms", "<", 5.0,
     ("counter", "remote_terminals", "BM_RefreshTwoHundred", "main_thread_ms")),
]

# felt.sh runs: name -> its options.
FELT_RUNS = {
    "start": ["--only", "start"],
    "start5000": ["--only", "start", "--sessions", "5000"],
    "idle": ["--only", "idle"],
    "idle5000": ["--only", "idle", "--sessions", "5000"],
}

# The rail's search field in screen coordinates (the window at the screen's top
# left, as Xvfb without a window manager places it; below the demo's banner),
# and the text typed into it; the field's picture around that point must change
# when the text is typed (a click that missed the field changes nothing there).
SEARCH_POINT = os.environ.get("FELT_ALL_SEARCH_POINT", "150,255")
SEARCH_TEXT = "release"

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def fail(message):
    print("felt-all.sh: " + message, file=sys.stderr)
    sys.exit(1)


def wanted_figures():
    if not ONLY:
        return FIGURES
    pattern = re.compile(ONLY)
    figures = [f for f in FIGURES if pattern.search(f[0])]
    if not figures:
        fail("--only %r matches no figure" % ONLY)
    return figures


def base_name(benchmark):
    return benchmark.split("/")[0]


def run_benchmark(build, program, benchmarks, work, required=True):
    """Runs one program's benchmarks; returns {run_name: entry}, entry times in ms.
    With required False (the earlier build) a benchmark it does not have is left
    out of the result instead of ending the run."""
    path = os.path.join(build, "bench", "bench_" + program)
    if not os.access(path, os.X_OK):
        raise Missing("%s is not built (cmake --build %s --target bench_%s)" % (path, build, program))
    names = sorted({base_name(b) for b in benchmarks})
    out = os.path.join(work, "%s-%s-%d.json" % (program, os.path.basename(os.path.abspath(build)), time.time_ns()))
    command = ["taskset", "-c", CORES, path, "--benchmark_filter=^(%s)(/|$)" % "|".join(names),
               "--benchmark_out=" + out, "--benchmark_out_format=json"]
    if not QUICK:
        command += ["--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"]
    log = out[:-5] + ".log"
    with open(log, "w") as handle:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=handle, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        raise Missing("%s exited with status %d (see %s)" % (" ".join(command), done.returncode, log))
    try:
        with open(out) as handle:
            data = json.load(handle)
    except (OSError, ValueError) as error:
        raise Missing("%s wrote no readable JSON (%s; see %s)" % (path, error, log))
    entries = {}
    for entry in data.get("benchmarks", []):
        single = entry.get("run_type") == "iteration" and QUICK
        median = entry.get("run_type") == "aggregate" and entry.get("aggregate_name") == "median"
        if not (single or median):
            continue
        unit = TO_MS.get(entry.get("time_unit", "ns"))
        if unit is None:
            raise Missing("%s: unknown time unit %r" % (path, entry.get("time_unit")))
        entry = dict(entry)
        entry["real_ms"] = float(entry["real_time"]) * unit
        entries[entry["run_name"]] = entry
    for benchmark in benchmarks:
        if benchmark not in entries and required:
            raise Missing("%s printed no result for %s (it printed: %s)"
                          % (path, benchmark, ", ".join(sorted(entries)) or "none"))
    return entries


FELT_LINES = {
    "saved": re.compile(r"^start\s+app from saved copies: \S+ ms, ([0-9.]+)x"),
    "cold": re.compile(r"^start\s+app cold: \S+ ms, ([0-9.]+)x"),
    "idle": re.compile(r"^idle\s+over \S+ s: ([0-9.]+) % of a core"),
    "rss": re.compile(r"^idle\s+over .* resident ([0-9.]+) MB"),
}


def run_felt(build, run, work):
    """Runs felt.sh once for `run` with `build`'s app; returns {key: value} and its lines."""
    app = os.path.join(build, "TolvaneMac", "tolvane-desktop")
    if not os.access(app, os.X_OK):
        raise Missing("%s is not built" % app)
    command = ["bash", "scripts/felt.sh", "--build", BUILD, "--app", app, "--cores", CORES,
               "--server-cores", SERVER_CORES, "--display", DISPLAY, "--port", PORT] + FELT_RUNS[run]
    if QUICK:
        command += ["--runs", "1", "--idle", "10"]
    elif run.startswith("idle"):
        command += ["--runs", "3"]
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    log = os.path.join(work, "felt-%s-%d.log" % (run, time.time_ns()))
    with open(log, "w") as handle:
        handle.write(done.stdout + done.stderr)
    if done.returncode != 0:
        raise Missing("%s exited with status %d: %s (see %s)"
                      % (" ".join(command), done.returncode, done.stderr.strip()[-400:], log))
    values = {}
    for line in done.stdout.splitlines():
        for key, pattern in FELT_LINES.items():
            match = pattern.match(line)
            if match:
                values[key] = float(match.group(1))
    return values, done.stdout


def resident_mb(pid):
    with open("/proc/%d/status" % pid) as handle:
        for line in handle:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    raise Missing("no VmRSS for process %d" % pid)


def field_picture(path):
    x, y = (int(v) for v in SEARCH_POINT.split(","))
    subprocess.run(["import", "-window", "root", "-crop", "160x20+%d+%d" % (max(0, x - 80), max(0, y - 10)), path],
                   check=True, capture_output=True, env=dict(os.environ, DISPLAY=DISPLAY))
    with open(path, "rb") as handle:
        return handle.read()


def run_rss_filter(build, work):
    """The app's resident size with 5,000 extra sessions after the start, then
    after a search narrows the rail and is cleared again (the same process)."""
    for tool in ("Xvfb", "xdotool", "import", "xdpyinfo"):
        if subprocess.run(["which", tool], capture_output=True).returncode != 0:
            raise Missing("%s is needed for the resident size after filtering" % tool)
    app = os.path.join(build, "TolvaneMac", "tolvane-desktop")
    homesim = os.path.join(BUILD, "homesim", "tolvane-homesim")
    for program in (app, homesim):
        if not os.access(program, os.X_OK):
            raise Missing("%s is not built" % program)
    env = dict(os.environ, DISPLAY=DISPLAY)
    started = []
    try:
        if subprocess.run(["xdpyinfo"], env=env, capture_output=True).returncode != 0:
            started.append(subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            for _ in range(50):
                if subprocess.run(["xdpyinfo"], env=env, capture_output=True).returncode == 0:
                    break
                time.sleep(0.1)
        port = str(int(PORT) + 1)
        log = open(os.path.join(work, "rss-%d.log" % time.time_ns()), "w")
        started.append(subprocess.Popen(["taskset", "-c", SERVER_CORES, homesim, "--port", port, "--sessions", "5000"],
                                        env=dict(env, TOLVANE_HOMESIM_PASSWORD="felt-demo"),
                                        stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL))
        time.sleep(2)
        profile = tempfile.mkdtemp(dir=work)
        app_env = dict(env, XDG_CONFIG_HOME=profile + "/config", XDG_DATA_HOME=profile + "/data",
                       XDG_CACHE_HOME=profile + "/cache", TOLVANE_DEMO_SERVER="http://127.0.0.1:" + port,
                       TOLVANE_DEMO_PASSWORD="felt-demo")
        process = subprocess.Popen(["taskset", "-c", CORES, app], env=app_env, stdout=log,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        started.append(process)
        time.sleep(6 if QUICK else 15)
        if process.poll() is not None:
            raise Missing("the app ended before its resident size was read (see %s)" % log.name)
        after_start = resident_mb(process.pid)
        window = subprocess.run(["xdotool", "search", "--pid", str(process.pid), "--onlyvisible", "--name", "."],
                                env=env, capture_output=True, text=True).stdout.split()
        if not window:
            raise Missing("the app's window was not found")
        before_picture = field_picture(os.path.join(work, "field-before.png"))
        x, y = SEARCH_POINT.split(",")
        subprocess.run(["xdotool", "windowfocus", window[0]], env=env, capture_output=True)
        subprocess.run(["xdotool", "mousemove", x, y, "click", "1"], env=env, check=True)
        time.sleep(0.5)
        subprocess.run(["xdotool", "type", "--delay", "80", SEARCH_TEXT], env=env, check=True)
        time.sleep(4)
        typed_picture = field_picture(os.path.join(work, "field-typed.png"))
        if typed_picture == before_picture:
            raise Missing("typing into the rail's search at %s changed nothing there "
                          "(FELT_ALL_SEARCH_POINT moves the click)" % SEARCH_POINT)
        subprocess.run(["xdotool", "key", "--delay", "80"] + ["BackSpace"] * len(SEARCH_TEXT), env=env, check=True)
        time.sleep(4)
        filtered = resident_mb(process.pid)
        return {"start": after_start, "filtered": filtered}
    finally:
        for child in reversed(started):
            child.terminate()
            try:
                child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()


def measure(figure, results):
    kind = figure[4][0]
    spec = figure[4]
    if kind == "felt":
        values = results.get(("felt", spec[1]))
        if values is None or spec[2] not in values:
            raise Missing("scripts/felt.sh %s printed no %s figure" % (" ".join(FELT_RUNS.get(spec[1], [spec[1]])), spec[2]))
        return values[spec[2]]
    entries = results[("bench", spec[1])]
    for name in (spec[2:4] if kind == "ratio" else spec[2:3]):
        if name not in entries:
            raise Missing("bench_%s printed no result for %s" % (spec[1], name))
    if kind == "time":
        return entries[spec[2]]["real_ms"]
    if kind == "counter":
        entry = entries[spec[2]]
        if spec[3] not in entry:
            raise Missing("bench_%s: %s has no counter %s" % (spec[1], spec[2], spec[3]))
        return float(entry[spec[3]])
    if kind == "ratio":
        denominator = entries[spec[3]]["real_ms"]
        if denominator <= 0:
            raise Missing("bench_%s: %s measured no time" % (spec[1], spec[3]))
        return entries[spec[2]]["real_ms"] / denominator
    raise Missing("unknown measure " + kind)


def met(figure, value):
    op, limit = figure[2], figure[3]
    return {"<=": value <= limit, "<": value < limit, ">=": value >= limit, "==": value == limit}[op]


def commit_of(build):
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as handle:
            source = next(line.split("=", 1)[1].strip() for line in handle
                          if line.startswith("CMAKE_HOME_DIRECTORY:"))
        head = subprocess.run(["git", "-C", source, "rev-parse", "--short=10", "HEAD"],
                              capture_output=True, text=True, check=True).stdout.strip()
        dirty = subprocess.run(["git", "-C", source, "status", "--porcelain", "--untracked-files=no"],
                               capture_output=True, text=True, check=True).stdout.strip()
        return "%s (%s%s)" % (head, source, ", with uncommitted changes" if dirty else "")
    except (OSError, StopIteration, subprocess.CalledProcessError):
        return "unknown (no source tree found for %s)" % build


def uptime():
    return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()


def number(value):
    if value == 0:
        return "0"
    if abs(value) >= 100:
        return "%.0f" % value
    if abs(value) >= 10:
        return "%.1f" % value
    if abs(value) >= 0.1:
        return "%.2f" % value
    return "%.3g" % value


def main():
    figures = wanted_figures()
    builds = [("after", BUILD)] + ([("before", BEFORE)] if BEFORE else [])
    jobs = []  # (kind, name, benchmarks)
    programs = {}
    for figure in figures:
        spec = figure[4]
        if spec[0] == "felt":
            if ("felt", spec[1]) not in [(j[0], j[1]) for j in jobs]:
                jobs.append(("felt", spec[1], None))
            continue
        needed = programs.setdefault(spec[1], [])
        if not needed:
            jobs.append(("bench", spec[1], needed))
        for benchmark in spec[2:4] if spec[0] == "ratio" else spec[2:3]:
            if benchmark not in needed:
                needed.append(benchmark)
    load_start = uptime()
    started = time.strftime("%Y-%m-%d %H:%M", time.gmtime())
    results = {label: {} for label, _ in builds}
    with tempfile.TemporaryDirectory(prefix="felt-all-") as work:
        try:
            for turn, (kind, name, benchmarks) in enumerate(jobs):
                order = builds if turn % 2 == 0 else list(reversed(builds))
                for label, build in order:
                    print("felt-all.sh: %s %s (%s)" % (kind, name, label), file=sys.stderr, flush=True)
                    if kind == "bench":
                        results[label][("bench", name)] = run_benchmark(build, name, benchmarks, work,
                                                                        required=(label == "after"))
                    elif name == "rss5000":
                        results[label][("felt", name)] = run_rss_filter(build, work)
                    else:
                        values, _ = run_felt(build, name, work)
                        results[label][("felt", name)] = values
            rows = []
            absent_before = []
            for figure in figures:
                after = measure(figure, results["after"])
                before = None
                if BEFORE:
                    try:
                        before = measure(figure, results["before"])
                    except Missing:
                        absent_before.append(figure[0])
                rows.append((figure, before, after))
        except Missing as error:
            fail(str(error))
    load_end = uptime()

    mode = "quick check: single runs, idle over 10 s" if QUICK else \
        "medians of 5 repetitions; felt.sh medians of 5 runs (idle: 3 runs of 60 s)"
    print("Every felt-speed figure, %s UTC, %s; benchmarks and app on `taskset -c %s`, server and "
          "watcher on %s" % (started, mode, CORES, SERVER_CORES))
    print("load at the start: %s" % load_start)
    print("load at the end:   %s" % load_end)
    print("after:  %s, %s" % (BUILD, commit_of(BUILD)))
    if BEFORE:
        print("before: %s, %s" % (BEFORE, commit_of(BEFORE)))
    print()
    print("| figure | goal | before | after | after / before | goal met |")
    print("|---|---|---|---|---|---|")
    for figure, before, after in rows:
        ratio = "" if before in (None, 0) else number(after / before)
        print("| %s | %s | %s | %s | %s | %s |" % (
            figure[0], figure[1], "" if before is None else number(before), number(after), ratio,
            "met" if met(figure, after) else "not met"))
    if absent_before:
        print()
        print("Not in the earlier build (its before cell is empty): " + "; ".join(absent_before) + ".")


if __name__ == "__main__":
    main()
