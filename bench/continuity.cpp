// The continuity store's status path on a 5,000-session status: decoding
// the answer and applying it to the live store (which rebuilds its row index
// when the status changed) against decoding alone; 1,000 row lookups
// through the index as the rail asks (`state`: the row read in place, holding
// its status) and through the bare index (`find`); and an unchanged status applied again, which must not
// announce a change (`changed_signals` 0).
#include "TolvaneKit/models/continuity/ContinuityStatus.h"
#include "TolvaneKit/stores/continuity/LiveContinuityStore.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <array>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace tolvane;

namespace {

// Every benchmark here builds its status with this many rows, so the times being compared cover
// the same amount of data.
constexpr int kContinuitySessions = 5000;

// Builds the status as compact JSON. The variant goes only into the last row's id: with 5,000 rows
// and "a", row 4999 is "session-4999-a" while row 12 is "session-12-". Two variants therefore
// differ in exactly one row.
QByteArray continuityStatusBytes(int sessions, const QString& variant)
{
    static const char* states[] = {"restored", "update_pending", "failed", "reconnecting", "updated"};
    QJsonArray rows;
    for (int i = 0; i < sessions; ++i) {
        QJsonObject row{{"machine", QStringLiteral("machine-%1").arg(i % 40)},
                        {"cli", i % 2 ? "claude" : "codex"},
                        {"id", QStringLiteral("session-%1-%2").arg(i).arg(i == sessions - 1 ? variant : QString())},
                        {"title", QStringLiteral("Refactor the parser and fix the flaky tests #%1").arg(i)},
                        {"type", "main"},
                        {"state", states[i % 5]},
                        {"cwd", QStringLiteral("/home/owner/src/project-%1").arg(i % 97)}};
        // These remainders are positions in `states`: 1 is "update_pending" and 2 is "failed". Row
        // 6 gets the queue and version fields, row 7 the reason. Reordering the array means
        // changing these tests as well.
        if (i % 5 == 1) {
            row.insert("queueState", "waiting");
            row.insert("toVersion", "2.1.0");
            row.insert("fromVersion", "v2.0.3");
        }
        if (i % 5 == 2) row.insert("reasonText", "the conversation file is gone");
        rows.append(row);
    }
    // The time is a constant, so building the same variant twice gives the same bytes.
    const QJsonObject status{{"now", "2026-01-01T12:00:00Z"},
                             {"machines", QJsonArray{QJsonObject{{"machine", "machine-1"}, {"restoring", true}, {"total", 4}, {"done", 1}}}},
                             {"sessions", rows}};
    return QJsonDocument(status).toJson(QJsonDocument::Compact);
}

// Covers both the JSON parse and the conversion to a status. The apply benchmarks call it inside
// their loops too, so its cost sits on both sides of their ratios.
ContinuityStatus continuityDecodeBytes(const QByteArray& bytes)
{
    return ContinuityStatus::fromJson(QJsonDocument::fromJson(bytes).object(), QString());
}

// The benchmarks hand statuses straight to applyStatus and never ask the store to fetch, so the
// client needs no server behind its URL.
LiveContinuityStore::Parts continuityBenchParts()
{
    LiveContinuityStore::Parts parts;
    parts.makeClient = [] { return APIClient(QUrl(QStringLiteral("http://127.0.0.1:1")), nullptr, nullptr, nullptr, false); };
    return parts;
}

// The baseline for both apply ratios. The bytes are built before the loop, and each pass also pays
// for destroying its decoded status.
void BM_StatusDecode5000(benchmark::State& state)
{
    const QByteArray bytes = continuityStatusBytes(kContinuitySessions, QStringLiteral("a"));
    for (auto _ : state) {
        ContinuityStatus status = continuityDecodeBytes(bytes);
        benchmark::DoNotOptimize(status);
    }
}
BENCHMARK(BM_StatusDecode5000)->Unit(benchmark::kMillisecond);

void BM_StatusDecodeAndApply5000(benchmark::State& state)
{
    // Two statuses that differ in one row, in turns: every apply is a change.
    const QByteArray bytes[2] = {continuityStatusBytes(kContinuitySessions, QStringLiteral("a")),
                                 continuityStatusBytes(kContinuitySessions, QStringLiteral("b"))};
    LiveContinuityStore store(continuityBenchParts());
    int changes = 0;
    // A connection without a receiver object calls the lambda directly in the emitting thread, so
    // counting needs no event loop.
    QObject::connect(&store, &ContinuityStore::changed, [&changes] { ++changes; });
    QDateTime at = QDateTime::currentDateTimeUtc();
    qint64 n = 0;
    for (auto _ : state) {
        // Passes take "a", "b", "a" and so on; the first one changes an empty store. The time
        // moves on one second with each apply.
        store.applyStatus(continuityDecodeBytes(bytes[n++ % 2]), at = at.addSecs(1));
    }
    // 100 passes must give exactly 100 signals; fewer would mean some passes timed an unchanged
    // status instead of a change.
    if (changes != n) state.SkipWithError("an apply did not change the status");
    state.counters["changed_signals"] = changes;
}
BENCHMARK(BM_StatusDecodeAndApply5000)->Unit(benchmark::kMillisecond);

void BM_RowLookups1000(benchmark::State& state)
{
    LiveContinuityStore store(continuityBenchParts());
    // Applied once before the loop, so the timing covers lookups alone, without decoding or index
    // building.
    store.applyStatus(continuityDecodeBytes(continuityStatusBytes(kContinuitySessions, QStringLiteral("a"))),
                      QDateTime::currentDateTimeUtc());
    struct Wanted {
        QString machine, cli, id;
    };
    QList<Wanted> wanted;
    for (int i = 0; i < 1000; ++i) {
        const int row = (i * 4999) % (kContinuitySessions - 1);
        // The key must follow the formulas in continuityStatusBytes exactly. The id ends in a bare
        // dash because only the last row carries the variant.
        wanted.append({QStringLiteral("machine-%1").arg(row % 40), row % 2 ? QStringLiteral("claude") : QStringLiteral("codex"),
                       QStringLiteral("session-%1-").arg(row)});
    }
    qint64 found = 0;
    for (auto _ : state) {
        // A hit counts only when the returned row has an id, which also makes the loop read the
        // row through the held status.
        for (const Wanted& w : wanted)
            if (const ContinuityRow row = store.state(w.machine, w.cli, w.id)) found += !row->id.isEmpty();
    }
    // Each pass must find all its keys: 3 passes need 3,000 hits.
    if (found != qint64(state.iterations()) * 1000) state.SkipWithError("a lookup missed its row");
}
BENCHMARK(BM_RowLookups1000)->Unit(benchmark::kMicrosecond);

/// The same lookups through the bare index (no hold on the status).
void BM_RowFinds1000(benchmark::State& state)
{
    LiveContinuityStore store(continuityBenchParts());
    store.applyStatus(continuityDecodeBytes(continuityStatusBytes(kContinuitySessions, QStringLiteral("a"))),
                      QDateTime::currentDateTimeUtc());
    // Each array holds machine, cli and id, in the order `find` takes them.
    QList<std::array<QString, 3>> wanted;
    for (int i = 0; i < 1000; ++i) {
        const int row = (i * 4999) % (kContinuitySessions - 1);
        wanted.append({QStringLiteral("machine-%1").arg(row % 40), row % 2 ? QStringLiteral("claude") : QStringLiteral("codex"),
                       QStringLiteral("session-%1-").arg(row)});
    }
    qint64 found = 0;
    for (auto _ : state) {
        // The comparison adds 1 for a row and 0 for a null pointer.
        for (const auto& w : wanted) found += store.find(w[0], w[1], w[2]) != nullptr;
    }
    if (found != qint64(state.iterations()) * 1000) state.SkipWithError("a lookup missed its row");
}
BENCHMARK(BM_RowFinds1000)->Unit(benchmark::kMicrosecond);

void BM_UnchangedStatusApply5000(benchmark::State& state)
{
    const QByteArray bytes = continuityStatusBytes(kContinuitySessions, QStringLiteral("a"));
    LiveContinuityStore store(continuityBenchParts());
    QDateTime at = QDateTime::currentDateTimeUtc();
    // The first apply fills the empty store and is a change, so it comes before the counter is
    // connected.
    store.applyStatus(continuityDecodeBytes(bytes), at);
    int changes = 0;
    QObject::connect(&store, &ContinuityStore::changed, [&changes] { ++changes; });
    // Each pass decodes a fresh status with equal content, and only the time moves on. The store
    // must therefore compare content, and a later time alone must not count as a change.
    for (auto _ : state) store.applyStatus(continuityDecodeBytes(bytes), at = at.addSecs(1));
    state.counters["changed_signals"] = changes;
    if (changes != 0) state.SkipWithError("an unchanged status announced a change");
}
BENCHMARK(BM_UnchangedStatusApply5000)->Unit(benchmark::kMillisecond);

// Both sides include a decode, so a ratio of 1.3 would mean that applying costs 0.3 of a decode.
TOLVANE_BENCH_RATIO(BM_StatusDecodeAndApply5000, BM_StatusDecode5000);
TOLVANE_BENCH_RATIO(BM_UnchangedStatusApply5000, BM_StatusDecode5000);
// Both sides look up the same keys, so the ratio shows what `state` costs beyond the bare `find`.
TOLVANE_BENCH_RATIO(BM_RowLookups1000, BM_RowFinds1000);

} // namespace
