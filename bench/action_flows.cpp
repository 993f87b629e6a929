// The RUDEZ sheet's connect list of 2,000 Main sessions, one keystroke at a
// time, against the kit's filterable list over the same items and fields
// (BM_RudezConnectKeystroke / BM_FilterableListKeystroke; target ≤ 2 and
// under 8 ms a keystroke); and a main session with 500 workers expanded
// through the real rail (a click on its disclosure's header in the rail's
// list, the workers answered by a stand-in server, the rows laid out again
// and the viewport painted) against the same with 5 workers. `widgets` counts
// the widgets under the list's viewport after the expansion (the disclosure
// draws its lines, it makes no widget per line).
#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/components/rail/SessionWorkersDisclosurePainter.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/organizer/SessionWorkers.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/views/rudez/SessionRudezSheet.h"
#include "TolvaneMac/app/DesktopContext.h"
#include "TolvaneMac/sidebar/FleetSidebarList.h"
#include "TolvaneMac/sidebar/MacSessionOrganizerModel.h"
#include "homesim/HomeServer.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <memory>

using namespace tolvane;

namespace {

// Makes the same `count` sessions on every run, so both list benchmarks filter equal data. Machine
// and CLI go through all 16 pairs in every 16 items. Item 5 gets machine 5 % 4 = 1, "workstation",
// CLI (5 / 4) % 4 = 1, "codex", the id "s-5-9574" (5 × 7919 = 39595, less 3 × 10007) and the title
// "Fix the build of the workstation service, round 5". Titles reuse the machine names, so
// "workstation" occurs in titles as well as in the machine field.
SessionRudezState connectState(int count)
{
    static const char* clis[] = {"claude", "codex", "gemini", "opencode"};
    static const char* machines[] = {"server", "workstation", "studio-mac", "build-box"};
    SessionRudezState state;
    state.ok = true;
    for (int i = 0; i < count; ++i) {
        SessionRudezSessionChoice c;
        c.machine = QString::fromLatin1(machines[i % 4]);
        c.cli = QString::fromLatin1(clis[(i / 4) % 4]);
        c.sessionID = QStringLiteral("s-%1-%2").arg(i).arg(i * 7919 % 10007);
        c.title = QStringLiteral("Fix the %1 of the %2 service, round %3")
                      .arg(i % 3 == 0 ? QStringLiteral("tests") : QStringLiteral("build"))
                      .arg(QString::fromLatin1(machines[(i / 3) % 4]))
                      .arg(i);
        state.sessions.append(c);
    }
    return state;
}

// Queries in typing order: "f" to "fix tests" narrows step by step, "w" starts over, and later
// ones aim at an id, a CLI and a title's round. Both list benchmarks start at the first entry and
// wrap after the fourteenth, so they type the same sequence. The list is static: its strings are
// made at the first call, not at each keystroke.
const QStringList& keystrokes()
{
    static const QStringList q = {QStringLiteral("f"), QStringLiteral("fi"), QStringLiteral("fix"), QStringLiteral("fix t"),
        QStringLiteral("fix tes"), QStringLiteral("fix tests"), QStringLiteral("w"), QStringLiteral("wo"),
        QStringLiteral("work"), QStringLiteral("workstation"), QStringLiteral("s-12"), QStringLiteral("codex"),
        QStringLiteral("round 19"), QStringLiteral("")};
    return q;
}

// The sheet is built, shown and loaded before the loop, so an iteration holds just the query
// change and the events it leaves queued.
void BM_RudezConnectKeystroke(benchmark::State& state)
{
    const SessionRudezState answer = connectState(int(state.range(0)));
    SessionRudezSheet::Service service;
    // Both answers come from memory without awaiting anything, so no server delay plays a part.
    service.load = [answer]() -> QCoro::Task<SessionRudezState> { co_return answer; };
    service.apply = [answer](SessionRudezChange) -> QCoro::Task<SessionRudezState> { co_return answer; };
    SessionTagIdentity identity;
    identity.cli = QStringLiteral("claude");
    identity.id = QStringLiteral("bench");
    SessionRudezSheet sheet(QStringLiteral("Bench"), identity, service, nullptr, SessionRudezSheet::Mode::connect);
    sheet.resize(440, 640);
    sheet.show();
    // The list may need several event passes to appear after the load; the limit of 50 turns a
    // sheet that never shows it into the error below instead of a hang.
    for (int i = 0; i < 50 && !sheet.connectList(); ++i) QCoreApplication::processEvents();
    // The cast gives null for a missing list and for one of another type, so one check covers
    // both.
    auto* list = dynamic_cast<FilterableListContainerBase*>(sheet.connectList());
    if (!list) {
        state.SkipWithError("the connect list did not appear");
        return;
    }
    qsizetype i = 0;
    for (auto _ : state) {
        list->setQuery(keystrokes().at(i++ % keystrokes().size()));
        // Runs what the query change may have posted, such as layout and repaint, so it counts
        // toward the keystroke that caused it.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RudezConnectKeystroke)->Arg(2000)->Unit(benchmark::kMillisecond);

struct BenchChoice {
    QString id;
    SessionRudezSessionChoice choice;
};

void BM_FilterableListKeystroke(benchmark::State& state)
{
    FilterableListContainer<BenchChoice>::Options o;
    // The range is a data member of the temporary state, which keeps the whole temporary alive
    // until the loop ends; a getter returning a reference would not.
    for (const SessionRudezSessionChoice& c : connectState(int(state.range(0))).sessions) o.items.append({c.id(), c});
    o.fields = [](const BenchChoice& item) {
        return QStringList{item.choice.displayTitle(), CLIKind(item.choice.cli).displayName(), item.choice.machine,
                           item.choice.sessionID};
    };
    o.recorder = FilterableRecorder();
    o.onPick = [](const BenchChoice&) {};
    o.row = [](const BenchChoice& item, bool) {
        FilterableRowContent row;
        row.title = item.choice.displayTitle();
        row.subtitle = CLIKind(item.choice.cli).displayName();
        row.minHeight = 36;
        return row;
    };
    FilterableListContainer<BenchChoice> list(std::move(o));
    list.resize(400, 300);
    list.show();
    QCoreApplication::processEvents();
    qsizetype i = 0;
    for (auto _ : state) {
        list.setQuery(keystrokes().at(i++ % keystrokes().size()));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FilterableListKeystroke)->Arg(2000)->Unit(benchmark::kMillisecond);
// The "/2000" is what Arg(2000) adds to a benchmark's name, so a new size has to be changed here
// too.
TOLVANE_BENCH_RATIO(BM_RudezConnectKeystroke/2000, BM_FilterableListKeystroke/2000);

/// The rail with a main session of `count` workers, its workers answered by
/// a stand-in server on this thread.
struct WorkersRail {
    // Members are destroyed in reverse order: the list, made from `*context` and pointed at the
    // server, goes before both.
    homesim::HomeServer server;
    std::unique_ptr<AppContext> context = DesktopContext::make();
    std::unique_ptr<FleetSidebarList> list;
    QString key;
    QImage frame{400, 900, QImage::Format_ARGB32_Premultiplied};

    explicit WorkersRail(int count)
    {
        server.listen();
        // This identity must match row 0 below (machine, CLI and id), since the workers belong to
        // the session it names.
        const QJsonObject parent{{"machine", "server"}, {"cli", "claude"}, {"id", "release-train"}};
        QJsonArray workers;
        for (int i = 0; i < count; ++i)
            workers.append(QJsonObject{{"machine", "server"}, {"cli", "codex"},
                                       {"id", QStringLiteral("worker-%1-of-the-release-train").arg(i)}, {"type", "Worker"},
                                       {"parent", parent}});
        server.routeJson("GET", QStringLiteral("/api/home/sessions/workers"),
                         QJsonObject{{"ok", true}, {"parent", parent}, {"workers", workers}});
        const QUrl base = server.baseUrl();
        list = std::make_unique<FleetSidebarList>(*context, nullptr, nullptr, [base] {
            return APIClient(base, std::make_shared<FixtureAuth>(), nullptr, nullptr, false);
        });
        QList<FleetSearchSession> rows;
        for (int i = 0; i < 40; ++i) {
            const bool main = i == 0;
            // The hour falls from 23 at row 0 to 04 at row 19, then starts again at 23 with row
            // 20, so rows share times in pairs.
            QJsonObject row{{"machine", "server"}, {"machineName", "Home server"}, {"cli", main ? "claude" : "codex"},
                            {"cliName", main ? "Claude Code" : "Codex"}, {"id", main ? QStringLiteral("release-train") : QStringLiteral("s-%1").arg(i)},
                            {"title", main ? QStringLiteral("Release train") : QStringLiteral("Session %1").arg(i)},
                            {"live", false}, {"resumable", true}, {"local", false}, {"attached", false}, {"cwd", "/srv"},
                            {"modified", QStringLiteral("2025-03-02T%1:00:00Z").arg(23 - i % 20, 2, 10, QLatin1Char('0'))},
                            {"type", "Main"}};
            if (main) row.insert("workers", QJsonObject{{"total", count}, {"live", 0}, {"finished", count}});
            rows.append(FleetSearchSession::fromJson(row, QStringLiteral("bench")));
        }
        // Kept so that clickHeader() can find the main session wherever the list places it.
        key = rows.first().id();
        list->resize(400, 900);
        list->show();
        list->setSessions(rows);
        paint();
    }
    // Brings the rail fully up to date without waiting for the window system: queued events first,
    // then the layout at once instead of the view's delayed one, then a draw into `frame`.
    void paint()
    {
        QCoreApplication::processEvents();
        list->doItemsLayout();
        list->viewport()->render(&frame);
    }
    /// Clicks the disclosure's header in the list, as the owner does.
    bool clickHeader()
    {
        // Works only on a current layout, as the click point comes from the row's rectangle in the
        // viewport. False means there was nothing to click: no such row, no workers area or no
        // header in it. True says only that the click was sent; whether the disclosure opened
        // shows in its state.
        const int row = list->rows().indexOfKey(key);
        if (row < 0) return false;
        const QModelIndex index = list->rows().index(row);
        const QRect rect = list->visualRect(index);
        const std::optional<QRectF> area = list->rowDelegate().workersRect(index, rect);
        const auto input = list->rowDelegate().workersInput(index);
        if (!area || !input) return false;
        const std::optional<QRectF> header =
            SessionWorkersDisclosurePainter::rectOf(SessionWorkersDisclosurePainter::Part::header, *input, *area);
        if (!header) return false;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, header->center().toPoint());
        return true;
    }
};

// Measures one opening per iteration and closes the disclosure again off the clock, so each round
// starts closed. The library may call this several times while it settles the iteration count;
// each call makes a new rail, so `first_ms` is that rail's first opening, load included.
void workersExpand(benchmark::State& state)
{
    const int count = int(state.range(0));
    WorkersRail rail(count);
    double firstMs = 0;
    bool first = true;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Open: the click, the load (the first time), the new row height and the paint.
        if (!rail.clickHeader()) {
            state.SkipWithError("the rail shows no workers disclosure");
            return;
        }
        QElapsedTimer wait;
        wait.start();
        for (;;) {
            const auto s = rail.list->workers().state(rail.key);
            if (s.expanded && !s.loading && s.workers.size() == count) break;
            if (wait.elapsed() > 10'000) {
                state.SkipWithError("the workers did not load");
                return;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        rail.paint();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (first) firstMs = ms;
        first = false;
        // The library expects seconds: 12,500,000 ns become 12.5 ms above and 0.0125 s here.
        state.SetIterationTime(ms / 1e3);
        state.PauseTiming();
        // Counted while the disclosure is still open; the search covers nested widgets too, not
        // just direct children.
        state.counters["widgets"] = double(rail.list->viewport()->findChildren<QWidget*>().size());
        rail.clickHeader(); // closed again for the next round
        // Lays the closed row out again, since the next clickHeader() reads its rectangles.
        rail.paint();
        state.ResumeTiming();
    }
    state.counters["first_ms"] = firstMs;
}

void BM_Workers500Expand(benchmark::State& state) { workersExpand(state); }
BENCHMARK(BM_Workers500Expand)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);
void BM_Workers5Expand(benchmark::State& state) { workersExpand(state); }
BENCHMARK(BM_Workers5Expand)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond);
// With 100 times the workers, a cost that followed their number would push this ratio toward 100;
// work bound to the visible part keeps it far lower.
TOLVANE_BENCH_RATIO(BM_Workers500Expand/500, BM_Workers5Expand/5);

} // namespace
