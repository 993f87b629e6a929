// The rail's saved session list: 5,000 rows and 500 organisation entries
// saved with saveLater and read back with loadAsync, against writing the same
// bytes (QJsonDocument serialisation, QSaveFile) and parsing them with
// QJsonDocument. Also the main
// thread's share of one load and the change scan over 5,000 rows.
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"
#include "homesim/DemoFleet.h"

#include "support/Ratios.h"
#include "support/ThreadCpu.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>

#include <ctime>

namespace {

using namespace tolvane;

// Cycles through the fixture's sessions until there are count rows, then serialises them and
// decodes them with FleetSessionSearchResponse, so the structs hold what the decoder yields from
// an answer and not hand-filled fields. The fixture must hold at least one session, because its
// size is the divisor below.
QList<FleetSearchSession> makeRows(int count)
{
    const QJsonArray demo =
        homesim::DemoFleet::fixture(QStringLiteral("session-search")).value(QStringLiteral("sessions")).toArray();
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        QJsonObject row = demo[i % demo.size()].toObject();
        // The row index keeps ids distinct when the fixture repeats: a session "abc" reused at
        // rows 3 and 23 becomes "abc-3" and "abc-23".
        row.insert(QStringLiteral("id"), row.value(QStringLiteral("id")).toString() + QStringLiteral("-%1").arg(i));
        rows.append(row);
    }
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("ok"), true},
                                                       {QStringLiteral("sessions"), rows},
                                                       {QStringLiteral("errors"), QJsonObject{}}})
                                 .toJson(QJsonDocument::Compact);
    return FleetSessionSearchResponse::fromBytes(bytes).sessions;
}

// Built once, on the first call, and shared by the benchmarks here as a const reference that stays
// valid until the program ends. Callers that need altered rows must copy them first.
const SessionListSnapshot& snapshot()
{
    static const SessionListSnapshot s = [] {
        QList<FleetSearchSession> rows = makeRows(5000);
        QList<SessionOrganizationEntry> entries;
        // Takes every tenth row, so the last entry (i = 499) reads row 4990. Raising 500 without
        // raising the 5,000 rows above would index past the end.
        for (int i = 0; i < 500; ++i) {
            const FleetSearchSession& r = rows.at(i * 10);
            SessionOrganizationEntry e;
            e.machine = r.machine.rawValue;
            e.cli = r.cli.rawValue;
            e.id = r.sessionID;
            // Gives a mix of states: 167 entries are pinned, 72 are archived, and the 24 whose
            // index divides by 21 are both.
            e.pinned = i % 3 == 0;
            if (e.pinned.value_or(false)) e.pinnedAt = QStringLiteral("2026-03-01T10:00:00Z");
            if (i % 7 == 0) e.archivedAt = QStringLiteral("2026-03-02T10:00:00Z");
            entries.append(e);
        }
        // The rows may be moved only here, after the loop, because each entry was filled through a
        // reference into that list.
        return SessionListSnapshot(QDateTime::currentDateTimeUtc(), std::move(rows), std::move(entries),
                                   QStringLiteral("W/\"bench\""));
    }();
    return s;
}

/// Runs a task on a nested event loop (the main thread stays free while the
/// worker decodes).
template <class T> T instantDrive(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> out;
    // The coroutine captures loop, out and task by reference, so this frame has to outlive it. It
    // does, since the function returns only once out is filled.
    auto runner = [&]() -> QCoro::Task<void> {
        out = co_await std::move(task);
        loop.quit();
    };
    auto started = runner();
    // A task that finishes without suspending has already set out and called quit() on a loop that
    // was not running, which has no effect. Entering exec() then would wait for a quit that never
    // comes.
    if (!out) loop.exec();
    return std::move(*out);
}

double threadCpuMs()
{
    return double(bench::threadCpuNs()) / 1e6;
}

void BM_InstantLoadSaveThenLoad(benchmark::State& state)
{
    QTemporaryDir dir;
    // Declared after dir, so the store handle is released before the temporary directory is
    // deleted.
    const auto store = InstantLoadStore::create(QDir(dir.path()).filePath(QStringLiteral("InstantLoad")));
    double mainMs = 0;
    qint64 loads = 0;
    for (auto _ : state) {
        SessionListCache::saveLater(snapshot(), QStringLiteral("all"), *store);
        // Waits for the queued save, so that the load below reads this iteration's copy and does
        // not race the write. The wait counts in the benchmark's wall time but not in
        // main_ms_per_load.
        store->flushWrites();
        // The two clock readings enclose the load alone. Save and flush stay out of mainMs, and 30
        // ms gathered over 10 loads is reported as 3.
        const double before = threadCpuMs();
        auto loaded = instantDrive(SessionListCache::loadAsync(QStringLiteral("all"), store));
        mainMs += threadCpuMs() - before;
        ++loads;
        if (!loaded || loaded->sessions.size() != 5000) state.SkipWithError("the copy did not load");
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["main_ms_per_load"] = mainMs / static_cast<double>(std::max<qint64>(1, loads));
}

void BM_QJsonWriteThenParse(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("copy.json"));
    // Parsed once outside the loop, so an iteration pays for serialising, writing, reading and
    // parsing, but not for building the source document.
    const QJsonDocument source = QJsonDocument::fromJson(snapshot().toOrderedBytes());
    for (auto _ : state) {
        const QByteArray bytes = source.toJson(QJsonDocument::Compact);
        QSaveFile file(path);
        // commit() runs only after a complete write. QSaveFile puts the new contents at path on
        // commit, so the read below has to follow it.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            state.SkipWithError("write failed");
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) state.SkipWithError("read failed");
        const QJsonDocument doc = QJsonDocument::fromJson(in.readAll());
        benchmark::DoNotOptimize(doc);
    }
}

/// The parts of a round trip, for reading the totals above: the copy's
/// encoding and decoding, and the bare serialisation and parse.
void BM_SnapshotEncode(benchmark::State& state)
{
    qint64 size = 0;
    for (auto _ : state) {
        const QByteArray bytes = snapshot().toOrderedBytes();
        size = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(size);
}

void BM_SnapshotDecode(benchmark::State& state)
{
    QTemporaryDir dir;
    const auto store = InstantLoadStore::create(QDir(dir.path()).filePath(QStringLiteral("InstantLoad")));
    // Saved once before timing, so the loop measures repeated loads of one unchanged copy.
    SessionListCache::save(snapshot(), QStringLiteral("all"), *store);
    for (auto _ : state) {
        auto loaded = SessionListCache::load(QStringLiteral("all"), *store);
        if (!loaded || loaded->sessions.size() != 5000) state.SkipWithError("the copy did not load");
        benchmark::DoNotOptimize(loaded);
    }
}

void BM_QJsonWrite(benchmark::State& state)
{
    const QJsonDocument source = QJsonDocument::fromJson(snapshot().toOrderedBytes());
    for (auto _ : state) {
        const QByteArray bytes = source.toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_QJsonRead(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("copy.json"));
    {
        // The inner block commits and destroys the QSaveFile before the timed reads begin.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(snapshot().toOrderedBytes()) < 0 || !file.commit())
            state.SkipWithError("write failed");
    }
    for (auto _ : state) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) state.SkipWithError("read failed");
        const QJsonDocument doc = QJsonDocument::fromJson(in.readAll());
        benchmark::DoNotOptimize(doc);
    }
}

void BM_ChangedKeys5000(benchmark::State& state)
{
    const QList<FleetSearchSession>& old = snapshot().sessions;
    // Shares its data with old until the first write below detaches it, so the shared snapshot
    // keeps its titles.
    QList<FleetSearchSession> fresh = old;
    // Renames rows 0, 50, up to 4950, which makes the 100 changes checked below. The result is a
    // set, so the count also depends on those rows having distinct keys.
    for (int i = 0; i < fresh.size(); i += 50) fresh[i].title += QStringLiteral(" (renamed)");
    for (auto _ : state) {
        const QSet<QString> changed = SessionListCache::changedKeys(old, fresh);
        if (changed.size() != 100) state.SkipWithError("wrong change count");
        benchmark::DoNotOptimize(changed);
    }
}

} // namespace

// Measured by wall clock, because decoding happens on a worker and the main thread's CPU time
// would leave it out. The baseline uses the same clock to stay comparable.
BENCHMARK(BM_InstantLoadSaveThenLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QJsonWriteThenParse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SnapshotEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QJsonWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QJsonRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangedKeys5000)->Unit(benchmark::kMillisecond);
TOLVANE_BENCH_RATIO(BM_InstantLoadSaveThenLoad, BM_QJsonWriteThenParse);
