// The organised rail list over 5,000 sessions. One keystroke in the rail's
// search: the projection, the model's range update and the repaint of the
// list's viewport (400×900), against the bare search predicate over the same
// rows in the same run (goal: under 8 ms and within 8×); the same for one
// backspace (widening: more rows come back to be labelled and laid out). One changed title
// in a reload of all 5,000 rows: the rows the model reports changed
// (`rows_changed`, goal 1) and its time against the same bare search (the
// row keeps its place, so nothing is organised again). Opening the action
// card of a session that offers every action (goal under 16 ms).
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/organizer/SessionOrganizer.h"
#include "TolvaneKit/stores/continuity/ContinuityStore.h"
#include "TolvaneMac/sessionactions/MacSessionActionCard.h"
#include "TolvaneMac/sidebar/MacSessionOrganizer.h"
#include "TolvaneMac/sidebar/MacSessionOrganizerDelegate.h"

#include "support/BenchFleet.h"
#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimeZone>
#include <QtGui/QPainter>
#include <QtWidgets/QListView>

namespace {

using namespace tolvane;

const QString kRailListTyped = QStringLiteral("deploy pipeline");

struct RailListFleet {
    QList<FleetSearchSession> rows;
    QList<SessionOrganizationEntry> entries;
};

const RailListFleet& railListFleet()
{
    static const RailListFleet f = [] {
        RailListFleet out;
        out.rows = bench::fleetRows(5000);
        for (int i = 0; i < 300; ++i) {
            const FleetSearchSession& row = out.rows.at(i * 16);
            SessionOrganizationEntry e;
            e.machine = row.machine.rawValue;
            e.cli = row.cli.rawValue;
            e.id = row.sessionID;
            if (i % 7 == 0) e.pinned = true;
            out.entries.append(e);
        }
        return out;
    }();
    return f;
}

struct RailListFixture {
    InertContinuityStore store;
    MacSessionOrganizer organizer;
    MacSessionOrganizerDelegate delegate;
    QListView view;
    QImage image;

    RailListFixture()
        : organizer(parts(&store))
    {
        SessionOrganizerFilter filter;
        filter.collection = SessionCollection::conversations;
        filter.includeWorkersAndAutomation = true;
        organizer.setFilter(filter);
        organizer.setSortMode(RailSortMode::date);
        organizer.setRows(railListFleet().rows, railListFleet().entries);
        delegate.state().now = QDateTime(QDate(2025, 3, 2), QTime(12, 0), QTimeZone::utc());
        delegate.state().railWidth = 400;
        view.setModel(&organizer.model());
        view.setItemDelegate(&delegate);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.resize(400, 900);
        view.show();
        QCoreApplication::processEvents();
        image = QImage(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        paint();
    }

    static MacSessionOrganizer::Parts parts(ContinuityStore* store)
    {
        MacSessionOrganizer::Parts p;
        p.continuity = store;
        p.now = [] { return QDateTime(QDate(2025, 3, 2), QTime(12, 0), QTimeZone::utc()); };
        p.zone = QTimeZone::utc();
        return p;
    }

    void paint()
    {
        view.doItemsLayout();
        QPainter painter(&image);
        view.viewport()->render(&painter, QPoint(), QRegion(view.viewport()->rect()));
    }
};

void BM_RailListBareMatchesTrimmed5000(benchmark::State& state)
{
    const QList<FleetSearchSession>& rows = railListFleet().rows;
    qsizetype length = 0;
    for (auto _ : state) {
        length = length % kRailListTyped.size() + 1;
        const QString query = kRailListTyped.left(length).trimmed();
        benchmark::DoNotOptimize(bench::countMatches(rows, query));
    }
}

/// One keystroke: the typed prefix grows by a character (wrapping to one).
void BM_RailListKeystroke5000(benchmark::State& state)
{
    RailListFixture f;
    SessionOrganizerFilter filter = f.organizer.filter();
    qsizetype length = 0;
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        length = length % kRailListTyped.size() + 1;
        filter.query = kRailListTyped.left(length);
        f.organizer.setFilter(filter);
        f.paint();
        worst = std::max(worst, timer.nsecsElapsed() / 1e6);
    }
    state.counters["worst_ms"] = worst;
}

/// One backspace: the typed query shrinks by a character, each step timed to
/// the repaint (typing the whole query again, when it is empty, is not timed).
/// `labels` and `layouts` are the row labels and layouts held at the end.
void BM_RailListWidenKeystroke5000(benchmark::State& state)
{
    RailListFixture f;
    SessionOrganizerFilter filter = f.organizer.filter();
    qsizetype length = 0;
    double worst = 0;
    for (auto _ : state) {
        if (length == 0) {
            state.PauseTiming();
            length = kRailListTyped.size();
            filter.query = kRailListTyped;
            f.organizer.setFilter(filter);
            f.paint();
            state.ResumeTiming();
        }
        QElapsedTimer timer;
        timer.start();
        filter.query = kRailListTyped.left(--length);
        f.organizer.setFilter(filter);
        f.paint();
        worst = std::max(worst, timer.nsecsElapsed() / 1e6);
    }
    state.counters["worst_ms"] = worst;
    state.counters["labels"] = double(f.organizer.labelCount());
    state.counters["layouts"] = double(f.delegate.cachedLayoutCount());
}

/// One title changes in a reload: the rows the model reports changed.
void BM_RailListTitleChange5000(benchmark::State& state)
{
    RailListFixture f;
    QList<FleetSearchSession> rows = railListFleet().rows;
    // The first row of the sessions block is drawn.
    const QString key = f.organizer.projection().recentRows(1).first().id();
    qsizetype at = 0;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows.at(i).id() == key) at = i;
    int changed = 0;
    int inserted = 0;
    QObject::connect(&f.organizer.model(), &QAbstractItemModel::dataChanged, [&changed] { ++changed; });
    QObject::connect(&f.organizer.model(), &QAbstractItemModel::rowsInserted, [&inserted] { ++inserted; });
    QObject::connect(&f.organizer.model(), &QAbstractItemModel::modelReset, [&inserted] { ++inserted; });
    int round = 0;
    for (auto _ : state) {
        // The reload's new list is made outside the timing (a reload decodes one anyway).
        state.PauseTiming();
        rows[at].title = QStringLiteral("Renamed %1").arg(++round);
        state.ResumeTiming();
        f.organizer.setRows(rows, railListFleet().entries);
        f.paint();
    }
    state.counters["rows_changed"] = double(changed) / double(round);
    state.counters["rows_inserted"] = double(inserted) / double(round);
}

/// The card of a live, remote, pinned main session with every action.
void BM_RailListCardEveryAction(benchmark::State& state)
{
    FleetSearchSession::Fields fields;
    fields.machine = MachineID(QStringLiteral("studio-mac"));
    fields.machineName = QStringLiteral("Studio");
    fields.cli = CLIKind(QStringLiteral("claude"));
    fields.sessionID = QStringLiteral("every-action");
    fields.title = QStringLiteral("Every action");
    fields.live = true;
    fields.resumable = true;
    fields.type = SessionType::main;
    fields.workers = SessionWorkerCounts{3, 1, 2, std::nullopt};
    OrganizedSession row;
    row.session = FleetSearchSession(fields);
    SessionOrganizationEntry entry;
    entry.machine = fields.machine.rawValue;
    entry.cli = fields.cli.rawValue;
    entry.id = fields.sessionID;
    entry.pinned = true;
    row.entry = entry;
    MacSessionActionPerformer performer;
    performer.row = row;
    performer.canMoveUp = performer.canMoveDown = true;
    performer.actions.handoffTargets = [](const SessionHandoffSource&) {
        return QList<CLIKind>{CLIKind(QStringLiteral("codex")), CLIKind(QStringLiteral("gemini"))};
    };
    SessionRestartAvailability behind;
    behind.supported = true;
    behind.behind = true;
    behind.version = QStringLiteral("3.0.0");
    ManualClock clock;
    int items = 0;
    for (auto _ : state) {
        MacSessionActionCard::Options o;
        o.title = row.session.displayTitle();
        o.performer = performer;
        o.availability = behind;
        o.clock = &clock;
        MacSessionActionCard card(std::move(o));
        card.show();
        QCoreApplication::processEvents();
        QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        card.render(&painter);
        items = int(card.shownItems().size());
    }
    state.counters["items"] = items;
}

BENCHMARK(BM_RailListBareMatchesTrimmed5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RailListKeystroke5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RailListWidenKeystroke5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RailListTitleChange5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RailListCardEveryAction)->Unit(benchmark::kMillisecond);

TOLVANE_BENCH_RATIO(BM_RailListKeystroke5000, BM_RailListBareMatchesTrimmed5000);
TOLVANE_BENCH_RATIO(BM_RailListWidenKeystroke5000, BM_RailListBareMatchesTrimmed5000);
TOLVANE_BENCH_RATIO(BM_RailListTitleChange5000, BM_RailListBareMatchesTrimmed5000);

} // namespace
