// The fleet sheets' hot paths: refreshing the installed-CLI filter over 60
// machines whose answers did not change (against decoding those 60 answers
// alone; counter `rebuilds`, the filter's change notices, must stay 0), and
// one keystroke in the new-session sheet's two tile searches over 60
// machines and 40 CLIs (against filtering the same keys without tiles).
#include "TolvaneKit/components/filterable/FilterableGridContainer.h"
#include "TolvaneKit/components/filterable/FilterableSearch.h"
#include "TolvaneKit/models/cli/CLIsResponse.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneMac/fleetsheets/MacNewSessionChoiceGrid.h"
#include "TolvaneMac/sidebar/MacFilterCLIs.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

// Small builders make one fixed fleet of machine rows, CLI keys and JSON answers, and the
// benchmarks below share it. They run in pairs: one side drives the real filter or tile grid, the
// other does only the bare decoding or matching on the same data. Setup such as the first refresh
// or the first showing of the grid stays ahead of the timed loops, and the ratios at the end tie
// each pair together.
constexpr int kSheetMachines = 60;
constexpr int kSheetCLIs = 40;

QList<MachineRow> sheetMachineRows()
{
    QList<MachineRow> rows;
    for (int i = 0; i < kSheetMachines; ++i) {
        MachineRow row;
        // Row 0 takes the id "server" and the rest run from "machine-1" to "machine-59", so ids
        // are unique and can key the answers.
        row.id = MachineID(i == 0 ? QStringLiteral("server") : QStringLiteral("machine-%1").arg(i));
        row.name = i == 0 ? QStringLiteral("Home server") : QStringLiteral("Build machine %1").arg(i);
        row.os = MachineOS::linux;
        row.capabilities = QSet<QString>{QStringLiteral("sessions")};
        rows.append(row);
    }
    return rows;
}

QStringList sheetCLIKeys()
{
    QStringList keys;
    for (int i = 0; i < kSheetCLIs; ++i) keys.append(QStringLiteral("agent-cli-%1").arg(i));
    return keys;
}

/// One machine's answer: eight CLIs, six of them available.
QByteArray sheetAnswer(int machine)
{
    QByteArray out = R"({"ok":true,"pending":false,"clis":[)";
    // Keys start at the machine's index and wrap at 40, so neighbours get different answers:
    // machine 38 lists 38, 39, then 0 to 5. Entries 3 and 7 are the unavailable ones.
    for (int c = 0; c < 8; ++c) {
        if (c) out += ',';
        out += R"({"key":"agent-cli-)" + QByteArray::number((machine + c) % kSheetCLIs) + R"(","name":"Agent CLI )"
            + QByteArray::number(c) + R"(","available":)" + (c % 4 == 3 ? "false" : "true") + R"(,"resumable":true,"launchable":true})";
    }
    return out + "]}";
}

QHash<QString, QByteArray> sheetAnswers(const QList<MachineRow>& rows)
{
    QHash<QString, QByteArray> answers;
    // The row's position picks the answer and its id becomes the key, so both benchmarks look up
    // identical bytes by id.
    for (int i = 0; i < rows.size(); ++i) answers.insert(rows.at(i).id.rawValue, sheetAnswer(i));
    return answers;
}

void BM_FilterRefreshUnchanged(benchmark::State& state)
{
    const QList<MachineRow> rows = sheetMachineRows();
    const QHash<QString, QByteArray> answers = sheetAnswers(rows);
    // The fetch holds `answers` by reference, so the hash must be declared before the filter and
    // outlive it. Its body awaits nothing.
    MacFilterCLIs filter([&answers] {
        return MacFilterCLIs::Fetch([&answers](MachineID machine, CancellationToken) -> QCoro::Task<QByteArray> {
            co_return answers.value(machine.rawValue);
        });
    });
    filter.refresh(rows);
    QCoreApplication::processEvents();
    if (filter.byMachine().size() != kSheetMachines) state.SkipWithError("the first refresh did not complete at once");
    int rebuilds = 0;
    // Connected only after the first refresh, so filling the empty filter is not counted as a
    // rebuild.
    QObject::connect(&filter, &MacFilterCLIs::clisChanged, [&rebuilds] { ++rebuilds; });
    for (auto _ : state) {
        filter.refresh(rows);
        benchmark::DoNotOptimize(filter.byMachine().size());
    }
    // This is a total over all iterations, not an average, so even one stray notice shows.
    state.counters["rebuilds"] = rebuilds;
}
BENCHMARK(BM_FilterRefreshUnchanged)->Unit(benchmark::kMicrosecond);

void BM_DecodeFilterAnswers(benchmark::State& state)
{
    const QList<MachineRow> rows = sheetMachineRows();
    const QHash<QString, QByteArray> answers = sheetAnswers(rows);
    for (auto _ : state) {
        // Summing gives the decoded fields a use; each iteration reaches 360, six available CLIs
        // on each of 60 machines.
        qsizetype available = 0;
        for (const MachineRow& row : rows) {
            const CLIsResponse answer = CLIsResponse::fromJson(QJsonDocument::fromJson(answers.value(row.id.rawValue)).object());
            for (const CLIInfo& info : answer.clis) available += info.available ? 1 : 0;
        }
        benchmark::DoNotOptimize(available);
    }
}
BENCHMARK(BM_DecodeFilterAnswers)->Unit(benchmark::kMicrosecond);

const QStringList& sheetKeystrokes()
{
    // The ten queries all differ, so even the wrap from the last to the first changes the text.
    // Being static, they are built once.
    static const QStringList q{QStringLiteral("b"), QStringLiteral("bu"), QStringLiteral("bui"), QStringLiteral("build"),
                               QStringLiteral("build 4"), QStringLiteral("build 42"), QStringLiteral("a"), QStringLiteral("ag"),
                               QStringLiteral("agent 1"), QStringLiteral("agent 17")};
    return q;
}

void BM_TileSearchKeystroke(benchmark::State& state)
{
    // Published before the grid is built, so the 60 machines are already in place when it is
    // constructed.
    MachineRegistrySnapshot::publish(sheetMachineRows(), true);
    MacNewSessionChoiceGrid grid;
    // Both ids exist in the fixtures: row 7 and the fourth key.
    grid.setState({QStringLiteral("machine-7"), QStringLiteral("agent-cli-3"), sheetCLIKeys(), {}});
    grid.resize(385, 2000);
    grid.show();
    QCoreApplication::processEvents();
    qsizetype i = 0;
    for (auto _ : state) {
        // The index wraps at ten, so iteration 10 types "b" again; the bare benchmark walks the
        // same sequence.
        const QString& q = sheetKeystrokes().at(i++ % sheetKeystrokes().size());
        grid.machineGrid()->setQuery(q);
        grid.cliGrid()->setQuery(q);
    }
    // The snapshot is shared through static calls and would outlast this function, so the 60 rows
    // are replaced by the built-in server row.
    MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow()}, false);
}
BENCHMARK(BM_TileSearchKeystroke)->Unit(benchmark::kMicrosecond);

void BM_BareTileFilter(benchmark::State& state)
{
    // Names and keys are gathered before the loop, leaving only the two filter calls timed.
    QStringList machines;
    for (const MachineRow& row : sheetMachineRows()) machines.append(row.name);
    const QStringList clis = sheetCLIKeys();
    qsizetype i = 0;
    for (auto _ : state) {
        const QString& q = sheetKeystrokes().at(i++ % sheetKeystrokes().size());
        benchmark::DoNotOptimize(FilterableSearch::filter(machines, q, [](const QString& s) { return QStringList{s}; }));
        benchmark::DoNotOptimize(FilterableSearch::filter(clis, q, [](const QString& s) { return QStringList{s}; }));
    }
}
BENCHMARK(BM_BareTileFilter)->Unit(benchmark::kMicrosecond);

} // namespace

TOLVANE_BENCH_RATIO(BM_FilterRefreshUnchanged, BM_DecodeFilterAnswers);
TOLVANE_BENCH_RATIO(BM_TileSearchKeystroke, BM_BareTileFilter);
