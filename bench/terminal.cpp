// Terminal output throughput and memory.
// - 10 MB of mixed ANSI output (colours, cursor moves, scrolling, 200
//   columns) in 4 KB chunks through the terminal path (parser thread, frames,
//   the view painting its offscreen image at most every 16 ms, until the last
//   frame is drawn) against
//   libvterm's parser and screen alone on the same chunks, with no callbacks
//   (`BM_ParseOnly`, the floor both stand on). The ratio is parse-only time /
//   terminal path time: the share of libvterm's own speed that reaches the
//   screen (goal at least 0.8). libvterm fed the same chunks with per-cell
//   damage, reading every damaged cell (`BM_CellDamageBaseline`), is kept for
//   comparison: it is libvterm's slowest mode, no fair anchor. The screen
//   layer alone on one thread (`BM_ScreenOnly`) splits the path's cost into
//   the screen's own work and the hand-over to the view, and the parser
//   thread fed the same way with no view drawing its frames
//   (`BM_ParserThreadNoView`) what the hand-over itself costs. The feeder
//   pauses as the app's reader does, while the emulator is backlogged.
//   The longest gap of a 5 ms heartbeat on the main thread meanwhile is
//   reported as max_stall_ms, and the most processor time the main thread
//   used between two beats as max_busy_ms (what the view's own work can
//   account for when the machine is busy); frames_painted and rows_painted count the
//   view's takes and the rows it drew again, frames_made the frames the
//   parser thread read for it (the last pass each); parser_cpu_ms and main_cpu_ms the
//   processor time of the parser thread and of the main thread per pass.
// - Ten terminals with 10,000 scrollback lines of 200 columns each: growth of
//   the resident set in MB.
#include "TolvaneKit/components/terminal/TerminalView.h"
#include "TolvaneKit/models/terminal/TerminalEmulator.h"

#include "support/Ratios.h"
#include "support/ThreadCpu.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTimer>

#include <vterm.h>

#include <ctime>
#include <memory>
#include <unistd.h>

using namespace tolvane;

namespace {

constexpr int kTerminalColumns = 200;
constexpr int kRows = 50;
constexpr qsizetype kChunk = 4096;

/// Feeds `data` like the app's reader of a program's terminal: chunks from a
/// 1 ms timer, pausing while the parser is behind by more than the
/// emulator's limit, until every byte is parsed.
void feedLikeTheReader(TerminalEmulator& emulator, const QByteArray& data)
{
    qsizetype at = 0;
    QEventLoop loop;
    QTimer pump;
    pump.setInterval(1);
    QObject::connect(&pump, &QTimer::timeout, [&] {
        for (int i = 0; i < 64 && at < data.size() && !emulator.backlogged(); ++i) {
            const qsizetype n = std::min(kChunk, data.size() - at);
            emulator.feed(data.mid(at, n));
            at += n;
        }
        if (at >= data.size() && emulator.backlogBytes() == 0) loop.quit();
    });
    pump.start();
    loop.exec();
    pump.stop();
    emulator.waitForIdle();
}

/// Deterministic mixed output of about `bytes` bytes.
QByteArray mixedOutput(qsizetype bytes)
{
    QByteArray out;
    out.reserve(bytes + 1024);
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    int line = 0;
    while (out.size() < bytes) {
        ++line;
        if (line % 97 == 0) out += "\x1b[H\x1b[2J"; // clear now and then
        if (line % 13 == 0) out += "\x1b[" + QByteArray::number(1 + next() % kRows) + ";" +
                                   QByteArray::number(1 + next() % 150) + "H";
        if (line % 31 == 0) out += "\x1b[5;40r\x1b[40;1H\n\n\n\x1b[r\x1b[" + QByteArray::number(kRows) + ";1H";
        int column = 0;
        while (column < kTerminalColumns) {
            const int run = 4 + int(next() % 16);
            switch (next() % 5) {
            case 0: out += "\x1b[0m"; break;
            case 1: out += "\x1b[3" + QByteArray::number(next() % 8) + "m"; break;
            case 2: out += "\x1b[1;4" + QByteArray::number(next() % 8) + "m"; break;
            case 3: out += "\x1b[38;5;" + QByteArray::number(next() % 256) + "m"; break;
            default: out += "\x1b[38;2;" + QByteArray::number(next() % 256) + ";40;" + QByteArray::number(next() % 256) + "m"; break;
            }
            for (int i = 0; i < run && column < kTerminalColumns; ++i, ++column) out += char('a' + next() % 26);
        }
        out += "\x1b[0m\r\n";
    }
    return out;
}

const QByteArray& tenMegabytes()
{
    static const QByteArray data = mixedOutput(10 * 1024 * 1024);
    return data;
}

/// Processor time so far of the process's threads with this name (the
/// terminal's parser thread), in nanoseconds.
qint64 namedThreadsCpuNs(const QByteArray& name)
{
    qint64 ticks = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name) continue;
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 12) ticks += fields[11].toLongLong() + fields[12].toLongLong(); // utime, stime
    }
    return ticks * 1'000'000'000 / sysconf(_SC_CLK_TCK);
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// ---- Baseline: libvterm's screen layer with per-cell damage ------------------

struct CellReader {
    VTermScreen* screen = nullptr;
    std::uint64_t checksum = 0;
};

int readDamage(VTermRect rect, void* user)
{
    auto* reader = static_cast<CellReader*>(user);
    VTermScreenCell cell;
    for (int row = rect.start_row; row < rect.end_row; ++row)
        for (int column = rect.start_col; column < rect.end_col; ++column) {
            vterm_screen_get_cell(reader->screen, VTermPos{row, column}, &cell);
            reader->checksum += cell.chars[0] + cell.fg.rgb.red;
        }
    return 1;
}

void BM_CellDamageBaseline(benchmark::State& state)
{
    const QByteArray& data = tenMegabytes();
    for (auto _ : state) {
        VTerm* vt = vterm_new(kRows, kTerminalColumns);
        vterm_set_utf8(vt, 1);
        VTermScreen* screen = vterm_obtain_screen(vt);
        CellReader reader{screen};
        VTermScreenCallbacks callbacks{};
        callbacks.damage = readDamage;
        vterm_screen_set_callbacks(screen, &callbacks, &reader);
        vterm_screen_set_damage_merge(screen, VTERM_DAMAGE_CELL);
        vterm_screen_enable_altscreen(screen, 1);
        vterm_screen_reset(screen, 1);
        for (qsizetype at = 0; at < data.size(); at += kChunk) {
            const qsizetype n = std::min(kChunk, data.size() - at);
            vterm_input_write(vt, data.constData() + at, static_cast<size_t>(n));
            vterm_screen_flush_damage(screen);
        }
        benchmark::DoNotOptimize(reader.checksum);
        vterm_free(vt);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_CellDamageBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

/// libvterm's parser, state and screen layer with no callbacks at all: the
/// anchor the terminal's path is measured against (the terminal itself uses
/// no screen layer of libvterm's, but a grid of its own under the state).
void BM_ParseOnly(benchmark::State& state)
{
    const QByteArray& data = tenMegabytes();
    for (auto _ : state) {
        VTerm* vt = vterm_new(kRows, kTerminalColumns);
        vterm_set_utf8(vt, 1);
        VTermScreen* screen = vterm_obtain_screen(vt);
        vterm_screen_enable_altscreen(screen, 1);
        vterm_screen_reset(screen, 1);
        for (qsizetype at = 0; at < data.size(); at += kChunk)
            vterm_input_write(vt, data.constData() + at, static_cast<size_t>(std::min(kChunk, data.size() - at)));
        vterm_free(vt);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

/// The terminal's own screen (`TerminalScreen`: input guard, libvterm's
/// parser and state writing into the terminal's grid, scrollback lines kept,
/// a frame taken every 64 chunks, about as often as the parser thread makes
/// them while output streams in) on one thread with no event loop:
/// what the parser thread costs over `BM_ParseOnly` before any hand-over.
void BM_ScreenOnly(benchmark::State& state)
{
    const QByteArray& data = tenMegabytes();
    qint64 frames = 0;
    for (auto _ : state) {
        TerminalScreen screen(kRows, kTerminalColumns, nullptr);
        int chunk = 0;
        for (qsizetype at = 0; at < data.size(); at += kChunk) {
            screen.feed(data.constData() + at, static_cast<std::size_t>(std::min(kChunk, data.size() - at)));
            if (++chunk % 64 == 0 && screen.takeFrame()) ++frames;
        }
        if (screen.takeFrame()) ++frames;
        benchmark::DoNotOptimize(screen.lastFrame().get());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
    state.counters["frames"] = double(frames) / double(std::max<qint64>(state.iterations(), 1));
}
BENCHMARK(BM_ScreenOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

/// The parser thread fed as in `BM_TerminalPath`, its frames taken every
/// 16 ms on the main thread but drawn by no view: what the hand-over to the
/// parser thread costs over `BM_ScreenOnly`, and, against the path, what the
/// view's drawing costs the parser thread beside it.
void BM_ParserThreadNoView(benchmark::State& state)
{
    const QByteArray& data = tenMegabytes();
    qint64 taken = 0;
    qint64 parserCpuNs = 0;
    for (auto _ : state) {
        TerminalEmulator emulator(kRows, kTerminalColumns);
        emulator.waitForIdle();
        const qint64 parserBefore = namedThreadsCpuNs("terminal-parser");
        TerminalFramePtr last = emulator.latestFrame();
        QTimer take;
        take.setInterval(16);
        QObject::connect(&take, &QTimer::timeout, [&] {
            TerminalFramePtr frame = emulator.latestFrame();
            if (frame != last) ++taken;
            last = std::move(frame);
        });
        take.start();
        feedLikeTheReader(emulator, data);
        last = emulator.latestFrame();
        parserCpuNs += namedThreadsCpuNs("terminal-parser") - parserBefore;
        benchmark::DoNotOptimize(last.get());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
    state.counters["frames_taken"] = double(taken) / double(std::max<qint64>(state.iterations(), 1));
    state.counters["parser_cpu_ms"] = double(parserCpuNs) / 1e6 / double(std::max<qint64>(state.iterations(), 1));
}
BENCHMARK(BM_ParserThreadNoView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// ---- The terminal path ----------------------------------------------------------

void BM_TerminalPath(benchmark::State& state)
{
    const QByteArray& data = tenMegabytes();
    double maxStall = 0;
    double maxBusy = 0;
    int takes = 0;
    double framesMade = 0;
    qint64 rowsPainted = 0;
    qint64 parserCpuNs = 0;
    qint64 mainCpuNs = 0;
    for (auto _ : state) {
        TerminalEmulator emulator(kRows, kTerminalColumns);
        TerminalView view(&emulator);
        view.resize(int(view.cellSize().width() * kTerminalColumns) + 1, int(view.cellSize().height() * kRows) + 1);
        view.show();
        emulator.waitForIdle();
        const std::uint64_t sequenceBefore = emulator.latestFrame()->sequence;
        const qint64 parserBefore = namedThreadsCpuNs("terminal-parser");
        const qint64 mainBefore = bench::threadCpuNs();

        QElapsedTimer heartbeat;
        heartbeat.start();
        qint64 lastBeat = 0;
        qint64 longest = 0;
        qint64 lastBeatCpu = bench::threadCpuNs();
        qint64 longestBusy = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        beat.setInterval(5);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = heartbeat.nsecsElapsed();
            longest = std::max(longest, now - lastBeat);
            lastBeat = now;
            const qint64 cpu = bench::threadCpuNs();
            longestBusy = std::max(longestBusy, cpu - lastBeatCpu);
            lastBeatCpu = cpu;
        });
        beat.start();

        feedLikeTheReader(emulator, data);
        // Until the last frame is on screen: taken by the view and drawn.
        QEventLoop settle;
        QTimer check;
        check.setInterval(1);
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (view.shownFrame() == emulator.latestFrame() && !view.isPainting()) settle.quit();
        });
        check.start();
        settle.exec();
        beat.stop();
        parserCpuNs += namedThreadsCpuNs("terminal-parser") - parserBefore;
        mainCpuNs += bench::threadCpuNs() - mainBefore;
        maxStall = std::max(maxStall, double(longest) / 1e6);
        maxBusy = std::max(maxBusy, double(longestBusy) / 1e6);
        takes = view.frameTakes();
        framesMade = double(emulator.latestFrame()->sequence - sequenceBefore);
        rowsPainted = view.rowsPainted();
        benchmark::DoNotOptimize(view.backingImage().constBits());
    }
    state.SetBytesProcessed(state.iterations() * data.size());
    state.counters["max_stall_ms"] = maxStall;
    state.counters["max_busy_ms"] = maxBusy;
    state.counters["frames_painted"] = takes;
    state.counters["frames_made"] = framesMade;
    state.counters["rows_painted"] = double(rowsPainted);
    state.counters["parser_cpu_ms"] = double(parserCpuNs) / 1e6 / double(std::max<qint64>(state.iterations(), 1));
    state.counters["main_cpu_ms"] = double(mainCpuNs) / 1e6 / double(std::max<qint64>(state.iterations(), 1));
}
BENCHMARK(BM_TerminalPath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

TOLVANE_BENCH_RATIO(BM_ParseOnly, BM_TerminalPath);
TOLVANE_BENCH_RATIO(BM_ParseOnly, BM_ScreenOnly);
TOLVANE_BENCH_RATIO(BM_ParseOnly, BM_ParserThreadNoView);
TOLVANE_BENCH_RATIO(BM_CellDamageBaseline, BM_TerminalPath);

// ---- Memory of full scrollbacks -------------------------------------------------

void BM_TenFullScrollbacks(benchmark::State& state)
{
    QByteArray lines;
    {
        const QByteArray sample = mixedOutput(4 * 1024 * 1024);
        lines = sample;
    }
    // Freed memory is kept by the allocator and used again by the next
    // repetition: only the first measurement of the process shows the growth.
    static double firstGrowthMb = -1;
    double growthMb = 0;
    int kept = 0;
    for (auto _ : state) {
        const qint64 before = residentBytes();
        std::vector<std::unique_ptr<TerminalEmulator>> terminals;
        for (int t = 0; t < 10; ++t) {
            terminals.push_back(std::make_unique<TerminalEmulator>(kRows, kTerminalColumns));
            // Feed until 10,000 lines are in the scrollback (and some more).
            while (terminals.back()->scrollback()->size() < TerminalScrollback::defaultCapacity) {
                for (qsizetype at = 0; at < lines.size(); at += 64 * 1024)
                    terminals.back()->feed(lines.mid(at, 64 * 1024));
                terminals.back()->waitForIdle();
            }
        }
        growthMb = double(residentBytes() - before) / (1024.0 * 1024.0);
        kept = terminals.back()->scrollback()->size();
        state.PauseTiming();
        terminals.clear();
        state.ResumeTiming();
    }
    if (firstGrowthMb < 0) firstGrowthMb = growthMb;
    state.counters["rss_growth_mb"] = firstGrowthMb;
    state.counters["lines_kept_each"] = kept;
}
BENCHMARK(BM_TenFullScrollbacks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
