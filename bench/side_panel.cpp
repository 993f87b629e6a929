// The side panel's poll when nothing changed: the seven answers of a large
// session (2,000 to-dos, 300 helpers, 50 questions) judged, decoded,
// compared with the shown snapshot and published (which publishes nothing),
// with the Pages, Questions and Helpers lists on screen, against decoding
// the same bytes into the records alone. Counters: the lists' model resets
// and repaints during the polls (both must stay 0).
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/sidepanel/RailClient.h"
#include "TolvaneKit/stores/sidepanel/RailStore.h"
#include "TolvaneKit/views/sidepanel/RailCard.h"
#include "TolvaneKit/views/sidepanel/RailHelpersView.h"
#include "TolvaneKit/views/sidepanel/RailListView.h"
#include "TolvaneKit/views/sidepanel/RailPagesView.h"
#include "TolvaneKit/views/sidepanel/RailQuestionsView.h"
#include "TolvaneKit/views/sidepanel/RailRowList.h"
#include "TolvaneKit/views/sidepanel/RailTodoListModel.h"
#include "TolvaneKit/views/sidepanel/RailTodoView.h"
#include "TolvaneKit/core/Clock.h"

#include "support/Ratios.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

using namespace tolvane;

namespace {

// Generates seven JSON answers once and sends them down two paths that make the same records. The
// plain path only parses and converts; the poll path also judges each answer and gives the
// finished snapshot to the store. The unchanged-poll run publishes the answers once, builds the
// views over that store, lets them paint, and only then notes the counters and polls with the same
// bytes. Times are whole minutes counted from a fixed UTC start, never from the real clock, so the
// data is the same on each call.
QString benchIso(int minutes)
{
    return QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC).addSecs(60LL * minutes).toString(Qt::ISODateWithMs);
}

// The answer bodies as raw JSON bytes, so that parsing is part of what gets timed.
struct PanelAnswers {
    QByteArray summary, todos, pages, files, helpers, tests, questions;
};

PanelAnswers makeAnswers()
{
    PanelAnswers a;
    // These totals are written by hand, not counted from the lists below. Some follow from them:
    // 1,500 to-dos aren't done, 30 is three file lists of 10, and 4 pages and 10 questions are
    // waiting. Changing a list means changing its total here.
    a.summary = QJsonDocument(QJsonObject{{"todosOpen", 1500}, {"pagesWaiting", 4}, {"files", 30}, {"helpersActive", 120},
                                          {"testsOpen", 12}, {"todosForVesk", 300}, {"questionsWaiting", 10}})
                    .toJson(QJsonDocument::Compact);
    static const char* states[] = {"open", "working", "needs_you", "done"};
    QJsonArray todos;
    for (int i = 0; i < 2000; ++i) {
        // The fields vary with different divisors, so many combinations occur. To-do 77 is
        // working, comes from and is for the agent, names helper "hp-77" and has "td-76" as its
        // parent.
        QJsonObject t{{"id", QStringLiteral("td-%1").arg(i)},
                      {"text", QStringLiteral("Check the backup target on the spare disk, step %1").arg(i)},
                      {"quote", QStringLiteral("Please look at the disk before the nightly run %1").arg(i)},
                      {"state", states[i % 4]},
                      {"source", i % 5 == 0 ? "vesk" : "agent"},
                      {"for", i % 3 == 0 ? "vesk" : "agent"},
                      {"createdAt", benchIso(i)},
                      {"updatedAt", benchIso(i + 30)}};
        // The remainder keeps the number within the 300 helpers made further down, so the id names
        // one of them.
        if (i % 7 == 0) t.insert("helper", QJsonObject{{"machine", "server"}, {"cli", "codex"}, {"id", QStringLiteral("hp-%1").arg(i % 300)}});
        // From 11 on, the parent is the to-do just before. That one is never a multiple of 11
        // itself, so nesting stays one level deep.
        if (i % 11 == 0) t.insert("parentId", QStringLiteral("td-%1").arg(i - 1));
        if (i % 13 == 0) t.insert("veskToTest", QJsonArray{QJsonObject{{"what", "Run it"}, {"where", "the shell"}}});
        todos.append(t);
    }
    // The list of older to-dos is present but empty, so its decoding runs without adding records.
    a.todos = QJsonDocument(QJsonObject{{"ok", true}, {"todos", todos}, {"older", QJsonArray()}}).toJson(QJsonDocument::Compact);
    QJsonArray pages;
    for (int i = 0; i < 20; ++i)
        pages.append(QJsonObject{{"pageId", QStringLiteral("pg-%1").arg(i)}, {"title", QStringLiteral("Report %1").arg(i)},
                                 {"url", QStringLiteral("/pages/%1").arg(i)}, {"updatedAt", benchIso(i)}, {"waiting", i < 4}});
    a.pages = QJsonDocument(QJsonObject{{"ok", true}, {"pages", pages}}).toJson(QJsonDocument::Compact);
    QJsonArray files, links, sessionFiles;
    for (int i = 0; i < 10; ++i) {
        files.append(QJsonObject{{"name", QStringLiteral("out-%1.txt").arg(i)}, {"url", QStringLiteral("/files/%1").arg(i)}, {"size", 1000 * i}});
        links.append(QJsonObject{{"url", QStringLiteral("https://example.com/%1").arg(i)}, {"label", QStringLiteral("Link %1").arg(i)}});
        sessionFiles.append(QJsonObject{{"path", QStringLiteral("/var/log/%1.log").arg(i)}, {"name", QStringLiteral("%1.log").arg(i)}});
    }
    a.files = QJsonDocument(QJsonObject{{"files", files}, {"links", links}, {"sessionFiles", sessionFiles}}).toJson(QJsonDocument::Compact);
    static const char* groups[] = {"needs_you", "working", "idle", "done"};
    QJsonArray helpers;
    // Status and group take the same word, which puts 75 helpers in each of the four groups. The
    // asterisks put Markdown marks into each title.
    for (int i = 0; i < 300; ++i)
        helpers.append(QJsonObject{{"machine", "server"}, {"cli", "codex"}, {"id", QStringLiteral("hp-%1").arg(i)},
                                   {"title", QStringLiteral("**helper %1**").arg(i)}, {"task", QStringLiteral("Watch disk %1").arg(i)},
                                   {"status", groups[i % 4]}, {"group", groups[i % 4]},
                                   {"lastReport", QStringLiteral("No new errors since %1.").arg(i)}, {"lastActivityAt", benchIso(i)}});
    a.helpers = QJsonDocument(QJsonObject{{"ok", true}, {"helpers", helpers}}).toJson(QJsonDocument::Compact);
    QJsonArray tests;
    for (int i = 0; i < 40; ++i)
        tests.append(QJsonObject{{"id", QStringLiteral("ts-%1").arg(i)}, {"what", QStringLiteral("Run job %1").arg(i)},
                                 {"where", "the shell"}, {"expect", "status 0"}, {"createdAt", benchIso(i)}});
    a.tests = QJsonDocument(QJsonObject{{"ok", true}, {"tests", tests}}).toJson(QJsonDocument::Compact);
    QJsonArray questions;
    for (int i = 0; i < 50; ++i) {
        QJsonObject q{{"eventId", QStringLiteral("ev-%1").arg(i)}, {"at", benchIso(i)},
                      {"preview", QStringLiteral("Can you check the disk's SMART data, part %1?").arg(i)}};
        // Every fifth question stays unanswered, which leaves the 10 that the summary reports as
        // waiting.
        if (i % 5 != 0) q.insert("answeredBy", QStringLiteral("ev-a%1").arg(i));
        questions.append(q);
    }
    a.questions = QJsonDocument(QJsonObject{{"ok", true}, {"questions", questions}}).toJson(QJsonDocument::Compact);
    return a;
}

// Generated on first use and then shared; both benchmarks ask for it before their loops, so
// building the JSON isn't timed.
const PanelAnswers& answers()
{
    static const PanelAnswers a = makeAnswers();
    return a;
}

/// The decode alone: the same bytes into the same records.
RailSnapshot decodeAlone(const PanelAnswers& a)
{
    RailSnapshot s;
    s.summary = RailClient::summaryFrom(RailClient::parsed(a.summary));
    // One answer holds both to-do lists, so it is parsed once and split into the current and the
    // older ones.
    const RailClient::TodoLists lists = RailClient::todoListsFrom(RailClient::parsed(a.todos));
    s.todos = lists.todos;
    s.older = lists.older;
    s.pages = RailClient::pagesFrom(RailClient::parsed(a.pages));
    s.files = RailClient::filesFrom(RailClient::parsed(a.files));
    s.helpers = RailClient::helpersFrom(RailClient::parsed(a.helpers));
    s.tests = RailClient::testsFrom(RailClient::parsed(a.tests));
    // This conversion takes the HTTP status itself, unlike the others, so the poll also calls it
    // without the separate judging step.
    s.questions = RailClient::questionsFrom(200, RailClient::parsed(a.questions));
    return s;
}

/// The poll's work after its answers arrive: judge, decode, compare, publish.
void pollOnce(RailStore& store, const PanelAnswers& a)
{
    // Starts from a copy of what is shown, so a field that these seven answers don't cover keeps
    // its value and can't look like a change.
    RailSnapshot working = store.snapshot();
    working.summary = RailClient::summaryFrom(RailClient::judgeRail(200, RailClient::parsed(a.summary)));
    const RailClient::TodoLists lists = RailClient::todoListsFrom(RailClient::judgeRail(200, RailClient::parsed(a.todos)));
    working.todos = lists.todos;
    working.older = lists.older;
    working.pages = RailClient::pagesFrom(RailClient::judgeRail(200, RailClient::parsed(a.pages)));
    working.files = RailClient::filesFrom(RailClient::judgeRail(200, RailClient::parsed(a.files)));
    working.helpers = RailClient::helpersFrom(RailClient::judgeRail(200, RailClient::parsed(a.helpers)));
    working.tests = RailClient::testsFrom(RailClient::judgeRail(200, RailClient::parsed(a.tests)));
    working.questions = RailClient::questionsFrom(200, RailClient::parsed(a.questions));
    // The store gets the snapshot only when all seven parts are filled in, so it compares whole
    // states and never a half-updated one.
    store.finishRefresh(working, {}, {});
}

void BM_DecodeAlone(benchmark::State& state)
{
    const PanelAnswers& a = answers();
    for (auto _ : state) benchmark::DoNotOptimize(decodeAlone(a));
}
BENCHMARK(BM_DecodeAlone)->Unit(benchmark::kMillisecond);

void BM_UnchangedPoll(benchmark::State& state)
{
    const PanelAnswers& a = answers();
    ManualClock clock;
    // Set once and not moved during the polls, so the passing of real time can't change what the
    // views show.
    clock.setNow(QDateTime(QDate(2026, 12, 2), QTime(8, 0), Qt::UTC));
    // Needed to build the store. The polls below don't fetch through it; they hand over the
    // prepared bytes directly.
    RailClient client(APIClient(QUrl(QStringLiteral("http://127.0.0.1:9")), std::make_shared<FixtureAuth>(), nullptr, nullptr, false),
                      RailSessionRef{QStringLiteral("server"), QStringLiteral("claude"), QStringLiteral("bench"), std::nullopt}, nullptr);
    RailStoreServices services;
    services.clock = &clock;
    RailStore store(client, services);
    // Has to come before the views and the loop: the views then open on full data, and the first
    // timed poll already meets an equal snapshot.
    pollOnce(store, a); // the shown snapshot
    // Declared after the store, so the window and the views in it are destroyed first, while the
    // store they point to still exists.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* pages = new RailPagesView(&store, std::nullopt, {}, &window);
    auto* questions = new RailQuestionsView(&store, nullptr, &window);
    auto* helpers = new RailHelpersView(&store, &window);
    auto* todo = new RailTodoView(&store, &window);
    layout->addWidget(todo);
    layout->addWidget(pages);
    layout->addWidget(questions);
    layout->addWidget(helpers);
    window.resize(340, 4000);
    window.show();
    // Lets the first layout and painting finish. Left pending, they would run inside the loop and
    // count as repaints.
    QCoreApplication::processEvents();
    // These three share one list type. The to-do view has its own list and model, so the two sums
    // below add it separately.
    const QList<RailRowList*> lists{pages->list(), questions->list(), helpers->activeList()};
    const auto resets = [&] {
        int n = todo->model()->resetCount();
        for (RailRowList* l : lists) n += l->rowModel()->resetCount();
        return n;
    };
    const auto paints = [&] {
        int n = todo->list()->paintCount();
        for (RailRowList* l : lists) n += l->paintCount();
        return n;
    };
    // The counts keep growing from the moment the views are made, so the starting values are noted
    // here and subtracted at the end.
    const int resetsBefore = resets();
    const int paintsBefore = paints();
    const int publishesBefore = store.publishCount();
    for (auto _ : state) {
        pollOnce(store, a);
        // Delivers any update a poll has queued. Without it a repaint could stay pending, and the
        // count would miss it.
        QCoreApplication::processEvents();
    }
    state.counters["model_resets"] = resets() - resetsBefore;
    state.counters["repaints"] = paints() - paintsBefore;
    state.counters["publishes"] = store.publishCount() - publishesBefore;
    state.counters["todos"] = double(store.snapshot().todos.size());
    // Shown next to the number of card widgets on the line below, so a reader can compare how many
    // rows the model has with how many cards exist for them.
    state.counters["todo_rows"] = double(todo->model()->rowCount());
    state.counters["todo_row_widgets"] = double(todo->list()->viewport()->findChildren<RailCard*>().size());
}
BENCHMARK(BM_UnchangedPoll)->Unit(benchmark::kMillisecond);

TOLVANE_BENCH_RATIO(BM_UnchangedPoll, BM_DecodeAlone);

} // namespace
