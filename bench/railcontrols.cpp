// The rail's filter controls. A tile tap in the Filters dialog writes the
// filter and recounts the sessions it leaves (5,000 organised rows, the join
// kept as the sidebar keeps it, and once with the join redone per tap),
// against the bare search predicate over the same rows; and one keystroke in
// the dialog's tile search over 60 machines and 40 CLIs.
#include "TolvaneKit/models/organizer/RailFilterRules.h"
#include "TolvaneKit/models/organizer/SessionOrganizer.h"

#include "support/BenchFleet.h"
#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

namespace {

using namespace tolvane;

struct RailFleet {
    QList<FleetSearchSession> rows;
    QList<SessionOrganizationEntry> entries;
    QList<OrganizedSession> organised;
};

const RailFleet& railFleet()
{
    static const RailFleet f = [] {
        RailFleet out;
        out.rows = bench::fleetRows(5000);
        for (int i = 0; i < 300; ++i) {
            const FleetSearchSession& row = out.rows.at(i * 16);
            SessionOrganizationEntry e;
            e.machine = row.machine.rawValue;
            e.cli = row.cli.rawValue;
            e.id = row.sessionID;
            e.kind = SessionOrganizationKind::conversation;
            if (i % 7 == 0) e.pinned = true;
            if (i % 11 == 0) e.archivedAt = QStringLiteral("2025-02-01T00:00:00Z");
            out.entries.append(e);
        }
        out.organised = SessionOrganizer::organize(out.rows, out.entries);
        return out;
    }();
    return f;
}

const QString kRailTyped = QStringLiteral("deploy pipeline");

/// The taps of one round: types, a machine, a CLI, a status, the flag.
const RailFilterRules::Action railTaps[] = {
    RailFilterRules::TypePick{SessionType::worker},      RailFilterRules::TypePick{SessionType::main},
    RailFilterRules::MachinePick{MachineID(QStringLiteral("studio-mac"))}, RailFilterRules::CLIPick{CLIKind::codex()},
    RailFilterRules::StatusPick{SessionOrganizerStatus::live}, RailFilterRules::VisibilityPick{},
    RailFilterRules::TypePick{SessionType::main},        RailFilterRules::TypePick{SessionType::worker},
};

/// Baseline: the bare predicate over all rows, one typed prefix per iteration.
void BM_RailBareMatchesTrimmed5000(benchmark::State& state)
{
    const QList<FleetSearchSession>& rows = railFleet().rows;
    qsizetype length = 0;
    for (auto _ : state) {
        length = length % kRailTyped.size() + 1;
        const QString query = kRailTyped.left(length).trimmed();
        benchmark::DoNotOptimize(bench::countMatches(rows, query));
    }
}

/// One tile tap: the pick is written and the dialog's count taken again over
/// the organised rows the sidebar holds.
void BM_RailTileTapCount5000(benchmark::State& state)
{
    const RailFleet& f = railFleet();
    SessionOrganizerFilter filter;
    bool include = false;
    size_t tap = 0;
    for (auto _ : state) {
        RailFilterRules::apply(railTaps[tap++ % std::size(railTaps)], filter, include);
        const int count = RailFilterRules::sessionCount(f.organised, filter, include);
        benchmark::DoNotOptimize(count);
    }
}

/// The same with the rows organised again at every tap (rows just reloaded).
void BM_RailTileTapOrganizeAndCount5000(benchmark::State& state)
{
    const RailFleet& f = railFleet();
    SessionOrganizerFilter filter;
    bool include = false;
    size_t tap = 0;
    for (auto _ : state) {
        RailFilterRules::apply(railTaps[tap++ % std::size(railTaps)], filter, include);
        const QList<OrganizedSession> organised = SessionOrganizer::organize(f.rows, f.entries);
        const int count = RailFilterRules::sessionCount(organised, filter, include);
        benchmark::DoNotOptimize(count);
    }
}

/// One keystroke in the dialog's tile search: 60 machines, 40 CLIs.
void BM_RailTileSearchKeystroke(benchmark::State& state)
{
    RailFilterRules::Inputs in;
    for (int i = 0; i < 60; ++i) in.machines.append(MachineID(QStringLiteral("machine-%1").arg(i)));
    in.machineName = [](const MachineID& id) { return QStringLiteral("Studio ") + id.rawValue; };
    for (int i = 0; i < 40; ++i) {
        HarnessProfile p;
        p.id = QStringLiteral("agent-%1").arg(i);
        p.label = QStringLiteral("Agent number %1").arg(i);
        if (i % 2) p.shortLabel = QStringLiteral("A%1").arg(i);
        in.catalog.harnesses.append(p);
        in.clis.append(CLIKind(p.id));
    }
    const QString typed = QStringLiteral("studio machine-4");
    qsizetype length = 0;
    for (auto _ : state) {
        length = length % typed.size() + 1;
        const RailFilterRules::Sections s = RailFilterRules::sections(typed.left(length), in);
        const QList<RailFilterRules::NavItem> items = RailFilterRules::navItems(s);
        benchmark::DoNotOptimize(items.size());
    }
}

BENCHMARK(BM_RailBareMatchesTrimmed5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RailTileTapCount5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RailTileTapOrganizeAndCount5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RailTileSearchKeystroke)->Unit(benchmark::kMillisecond);

TOLVANE_BENCH_RATIO(BM_RailTileTapCount5000, BM_RailBareMatchesTrimmed5000);
TOLVANE_BENCH_RATIO(BM_RailTileTapOrganizeAndCount5000, BM_RailBareMatchesTrimmed5000);

} // namespace
