// The session rail's memo over 5,000 sessions (500 organisation entries, 200
// of them archived snapshots of sessions no longer listed): a keystroke in
// the search field (the query changes, the join is reused) and a redraw with
// unchanged inputs, against the bare search predicate over the same rows.
#include "TolvaneKit/models/organizer/SessionOrganizerSnapshotCache.h"

#include "support/BenchFleet.h"
#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

namespace {

using namespace tolvane;

struct Fleet {
    QList<FleetSearchSession> rows;
    QList<SessionOrganizationEntry> entries;
    QStringList pinnedOrder;
};

const Fleet& fleet()
{
    static const Fleet f = [] {
        Fleet out;
        out.rows = bench::fleetRows(5000);
        // 300 entries for listed sessions (40 pinned), 200 archived snapshots of unlisted ones.
        for (int i = 0; i < 300; ++i) {
            const FleetSearchSession& row = out.rows.at(i * 16);
            SessionOrganizationEntry e;
            e.machine = row.machine.rawValue;
            e.cli = row.cli.rawValue;
            e.id = row.sessionID;
            e.kind = SessionOrganizationKind::conversation;
            if (i % 7 == 0) {
                e.pinned = true;
                e.pinnedAt = QStringLiteral("2025-02-%1T10:00:00Z").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
                out.pinnedOrder.append(e.orgKey());
            }
            if (i % 11 == 0) e.archivedAt = QStringLiteral("2025-02-01T00:00:00Z");
            out.entries.append(e);
        }
        for (int i = 0; i < 200; ++i) {
            SessionOrganizationEntry e;
            e.machine = QStringList{"server", "workstation", "studio-mac", "build-box"}.at(i % 4);
            e.cli = QStringLiteral("claude");
            e.id = QStringLiteral("archived-%1").arg(i);
            e.kind = SessionOrganizationKind::conversation;
            e.archivedAt = QStringLiteral("2025-01-01T00:00:00Z");
            e.archivedSnapshot = ArchivedSessionSnapshot{e.machine, e.cli, e.id, bench::fleetPhrase(i, 4), {}, SessionType::main};
            out.entries.append(e);
        }
        return out;
    }();
    return f;
}

const QString kTyped = QStringLiteral("deploy pipeline");
const QDateTime kNow(QDate(2025, 3, 2), QTime(12, 0), QTimeZone::utc());

/// Baseline: the bare predicate over all rows, one typed prefix per iteration.
void BM_BareMatchesTrimmed5000(benchmark::State& state)
{
    const QList<FleetSearchSession>& rows = fleet().rows;
    qsizetype length = 0;
    for (auto _ : state) {
        length = length % kTyped.size() + 1;
        const QString query = kTyped.left(length).trimmed();
        benchmark::DoNotOptimize(bench::countMatches(rows, query));
    }
}

/// One keystroke: the query changes, the join is reused, the projection is
/// filtered, sorted and grouped again.
void BM_ResolveProjectionKeystroke5000(benchmark::State& state)
{
    const Fleet& f = fleet();
    SessionOrganizerSnapshotCache cache;
    SessionOrganizerFilter filter;
    cache.resolveProjection(f.rows, f.entries, filter, f.pinnedOrder, false, kNow, QTimeZone::utc()); // join once
    qsizetype length = 0;
    qint64 visible = 0;
    for (auto _ : state) {
        length = length % kTyped.size() + 1;
        filter.query = kTyped.left(length);
        const SessionOrganizerProjection p =
            cache.resolveProjection(f.rows, f.entries, filter, f.pinnedOrder, false, kNow, QTimeZone::utc());
        visible += p.visible.size();
        benchmark::DoNotOptimize(p.visible.size());
    }
    state.counters["joins"] = double(cache.snapshotGeneration());
    state.counters["visible/keystroke"] = benchmark::Counter(double(visible), benchmark::Counter::kAvgIterations);
}

/// A redraw with unchanged inputs (equal copies, compared row by row).
void BM_ResolveProjectionUnchanged5000(benchmark::State& state)
{
    const Fleet& f = fleet();
    SessionOrganizerSnapshotCache cache;
    const SessionOrganizerFilter filter;
    cache.resolveProjection(f.rows, f.entries, filter, f.pinnedOrder, false, kNow, QTimeZone::utc());
    // Copies that share nothing with the cached lists, so every field is compared.
    const QList<FleetSearchSession> rows(f.rows.begin(), f.rows.end());
    const QList<SessionOrganizationEntry> entries(f.entries.begin(), f.entries.end());
    for (auto _ : state) {
        const SessionOrganizerProjection p =
            cache.resolveProjection(rows, entries, filter, f.pinnedOrder, false, kNow, QTimeZone::utc());
        benchmark::DoNotOptimize(p.visible.size());
    }
    state.counters["projections"] = double(cache.projectionComputeCount());
}

/// A redraw handed the very lists the cache last saw (shared, as a view
/// passing its store's lists does): the list comparison ends at once.
void BM_ResolveProjectionUnchangedShared5000(benchmark::State& state)
{
    const Fleet& f = fleet();
    SessionOrganizerSnapshotCache cache;
    const SessionOrganizerFilter filter;
    for (auto _ : state) {
        const SessionOrganizerProjection p =
            cache.resolveProjection(f.rows, f.entries, filter, f.pinnedOrder, false, kNow, QTimeZone::utc());
        benchmark::DoNotOptimize(p.visible.size());
    }
    state.counters["projections"] = double(cache.projectionComputeCount());
}

BENCHMARK(BM_BareMatchesTrimmed5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveProjectionKeystroke5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveProjectionUnchanged5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResolveProjectionUnchangedShared5000)->Unit(benchmark::kMillisecond);

TOLVANE_BENCH_RATIO(BM_ResolveProjectionKeystroke5000, BM_BareMatchesTrimmed5000);
TOLVANE_BENCH_RATIO(BM_ResolveProjectionUnchanged5000, BM_BareMatchesTrimmed5000);

} // namespace
