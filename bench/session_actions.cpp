// Session actions for 2,000 demo rows: the activity label and tint and the
// action list of every row, against decoding the same rows from JSON.
#include "TolvaneKit/models/sessionactions/ResumeOnRestartMenuChoice.h"
#include "TolvaneKit/models/sessionactions/SessionActionList.h"
#include "TolvaneKit/models/sessionactions/SessionRestartPresentation.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "homesim/DemoFleet.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

using namespace tolvane;

/// The demo rows repeated to 2,000, each with its own id.
QByteArray makeAnswer(int count)
{
    // Joins the rows of two fixtures and walks through them in a circle until `count` rows exist,
    // so the mix of row kinds repeats evenly. At least one demo row is required, because the index
    // is taken modulo their number.
    QJsonArray demo = homesim::DemoFleet::fixture(QStringLiteral("session-search")).value(QStringLiteral("sessions")).toArray();
    for (const QJsonValue& row : homesim::DemoFleet::fixture(QStringLiteral("session-actions/sessions"))
                                     .value(QStringLiteral("sessions"))
                                     .toArray())
        demo.append(row);
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        QJsonObject row = demo[i % demo.size()].toObject();
        // The running index makes repeated rows distinct: id "abc" becomes "abc-7" at index 7.
        row.insert(QStringLiteral("id"), row.value(QStringLiteral("id")).toString() + QStringLiteral("-%1").arg(i));
        rows.append(row);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("ok"), true},
                                     {QStringLiteral("sessions"), rows},
                                     {QStringLiteral("errors"), QJsonObject{}}})
        .toJson(QJsonDocument::Compact);
}

// Built once; the decoding benchmark and `rows()` share the same bytes, so both sides of the
// ratios work on the same sessions.
const QByteArray& answerBytes()
{
    static const QByteArray bytes = makeAnswer(2000);
    return bytes;
}

// Decoded on first use and kept for the rest of the run, so references to its rows stay valid.
const QList<FleetSearchSession>& rows()
{
    static const QList<FleetSearchSession> r = FleetSessionSearchResponse::fromBytes(answerBytes()).sessions;
    return r;
}

/// The facts a caller gathers from one row.
SessionActionContext contextOf(const FleetSearchSession& row)
{
    // Runs inside the timed loop for every row, so gathering these facts is part of the measured
    // cost of an action list.
    SessionActionContext c;
    c.live = row.live;
    c.resumable = row.resumable;
    c.canStartLiveTask = row.cli.canStartLiveTask();
    c.local = row.local;
    c.attached = row.attached;
    c.placeName = row.machineName;
    c.type = row.type;
    c.resumeChoice = ResumeOnRestartMenuChoices::make(row.type, row.resumeOnRestart.toOptional());
    c.restartInProgress = SessionRestartPresentation::dimsRow(row.restart);
    // Only the presence of worker data matters here, not what it contains.
    c.hasWorkerCleanup = row.workers.has_value();
    // Built once per row because the next four answers all come from it.
    const MergedSession merged = row.mergedSession();
    c.opensAsConversation = merged.opensAsConversation();
    c.permitsRemoteControl = merged.permitsRemoteControl();
    c.permitsReadOnlyView = merged.permitsReadOnlyView();
    c.permitsRuntimeKill = merged.permitsRuntimeKill();
    // The same two targets for every row, whichever CLI the row itself belongs to.
    c.handoffTargets = {CLIKind::claude(), CLIKind::codex()};
    return c;
}

void BM_DecodeRows2000(benchmark::State& state)
{
    // Builds the bytes before timing starts; otherwise the first iteration would also pay for
    // making 2,000 rows.
    answerBytes();
    for (auto _ : state) {
        FleetSessionSearchResponse a = FleetSessionSearchResponse::fromBytes(answerBytes());
        benchmark::DoNotOptimize(a);
    }
    // Comes from the cached list, not from the loop, and is read after timing has ended.
    state.counters["rows"] = double(rows().size());
}

void BM_LabelTintAndActions2000(benchmark::State& state)
{
    const QList<FleetSearchSession>& all = rows();
    qint64 items = 0;
    for (auto _ : state) {
        for (const FleetSearchSession& row : all) {
            // A row without an activity gets the unknown one, so every row produces a label and a
            // tint.
            const SessionActivity activity = row.activity.value_or(SessionActivity::unknownActivity());
            QString label = activity.railLabel();
            SessionActivity::Tint tint = activity.tint();
            QList<SessionActionItem> list = SessionActionList::build(contextOf(row));
            items += list.size();
            // Label, tint and list are otherwise unused, apart from the list's size; this keeps
            // the compiler from dropping the work that makes them.
            benchmark::DoNotOptimize(label);
            benchmark::DoNotOptimize(tint);
            benchmark::DoNotOptimize(list);
        }
    }
    // Divides by the rows here and by the iterations through the flag: 100,000 items over 2,000
    // rows and 10 iterations give 5 per row.
    state.counters["items/row"] = benchmark::Counter(double(items) / double(all.size()), benchmark::Counter::kAvgIterations);
}

// The same loop without context and action list, so the difference from the benchmark above is the
// cost of those two.
void BM_LabelAndTint2000(benchmark::State& state)
{
    const QList<FleetSearchSession>& all = rows();
    for (auto _ : state) {
        for (const FleetSearchSession& row : all) {
            const SessionActivity activity = row.activity.value_or(SessionActivity::unknownActivity());
            QString label = activity.railLabel();
            benchmark::DoNotOptimize(label);
            benchmark::DoNotOptimize(activity.tint());
        }
    }
}

BENCHMARK(BM_DecodeRows2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelTintAndActions2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelAndTint2000)->Unit(benchmark::kMillisecond);

// Decoding is the divisor in both ratios: 0.5 means the work takes half as long as reading the
// rows from JSON.
TOLVANE_BENCH_RATIO(BM_LabelTintAndActions2000, BM_DecodeRows2000);
TOLVANE_BENCH_RATIO(BM_LabelAndTint2000, BM_DecodeRows2000);

} // namespace
