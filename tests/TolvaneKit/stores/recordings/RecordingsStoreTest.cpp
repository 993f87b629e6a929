// The recordings store against the stand-in server on a manual clock: the
// list, opening, playback in time (pause, resume, restart, a pause and play
// before the old run wakes), a late answer for another recording, refused
// names that never leave the app, CR LF casts and the failure reports.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/recordings/RecordingsStore.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"
#include "homesim/demo/RecordingsDemo.h"
#include "homesim/demo/TerminalDemo.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QDirIterator>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvane;
using homesim::SimResponse;

namespace {

const QByteArray kRecordingsCast = "{\"version\":2}\n[0.5,\"o\",\"A\"]\n[0.7,\"i\",\"x\"]\n[3.0,\"o\",\"B\"]\n";

class RecordingsStoreTest : public test::HomesimTest {
protected:
    // The report route is in place before the outbox exists, and the outbox before the store,
    // which keeps a plain pointer to it.
    void SetUp() override
    {
        HomesimTest::SetUp();
        server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
        serve("a.cast", kRecordingsCast);
        serve("steps.cast", "{}\n[0,\"o\",\"1\"]\n[1,\"o\",\"2\"]\n[2,\"o\",\"3\"]\n[3,\"o\",\"4\"]\n[4,\"o\",\"5\"]\n");
        ASSERT_TRUE(dir.isValid());
        outbox = std::make_unique<ErrorOutbox>(dir.path(), client(), &clock);
        store = std::make_unique<RecordingsStore>(client(), outbox.get(), &clock);
    }
    // Takes things down in the reverse order: the store goes before the outbox it points to, and
    // both go before the base fixture.
    void TearDown() override
    {
        store.reset();
        outbox.reset();
        HomesimTest::TearDown();
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // The handler copies the text, because it answers requests long after this call has returned.
    void serve(const QString& file, const QByteArray& text)
    {
        server().route("GET", "/api/recordings/" + file, [text](const homesim::SimRequest&) { return SimResponse::text(text); });
    }
    // Runs the whole opening to its end, success or failure, so the caller can read the store
    // straight away. The size 1 and the "m" are the same for every file, and no check depends on
    // them.
    void openAndRead(const QString& file)
    {
        test::runTask(store->openNow(RecordingsStore::Recording{file, 1, "m"}));
    }
    /// The reports sent or kept in the outbox (its one throttle is the process's).
    QByteArray reportsAndOutbox()
    {
        // Joins both places a report can be in, so a check holds whether the report was already
        // posted or still waits on disk.
        QByteArray all;
        for (const auto& r : server().requestsTo("/api/app-log")) all += r.body;
        QDirIterator files(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            // A file that cannot be opened is skipped; callers poll through waitUntil(), so a
            // report missed in one pass can be found in the next.
            if (f.open(QIODevice::ReadOnly)) all += f.readAll();
        }
        return all;
    }
    QTemporaryDir dir;
    // The outbox and the store hold this clock's address, so it is declared before them and
    // outlives them.
    ManualClock clock;
    std::unique_ptr<ErrorOutbox> outbox;
    std::unique_ptr<RecordingsStore> store;
};

// The cast has output at 0.5 s and 3.0 s with an input line between. The gap is 3.0 - 0.5 = 2.5 s,
// which playback shortens to 1.2 s.
TEST_F(RecordingsStoreTest, PlaysOutputEventsInTimeWithTheGapCapped)
{
    openAndRead("a.cast");
    EXPECT_EQ(store->selectedFile(), "a.cast");
    // Three event lines follow the header, and only the two output lines become events. Their ids
    // count all three lines, hence 0 and 2.
    ASSERT_EQ(store->events().size(), 2);
    EXPECT_EQ(store->events()[0].id, 0);
    EXPECT_EQ(store->events()[1].id, 2) << "the input line keeps its position";
    EXPECT_FALSE(store->isPlaying()) << "opening plays nothing";

    store->togglePlayback();
    // Gives the run a turn of the event loop. The clock has not moved, so whatever is played here
    // was played without waiting.
    QCoreApplication::processEvents();
    EXPECT_EQ(store->output(), "A") << "the first event at once";
    // The index counts the events already played, which makes it the position of the next one: 1
    // after "A", and 2, the list's size, at the end.
    EXPECT_EQ(store->eventIndex(), 1);
    EXPECT_TRUE(store->isPlaying());
    // One millisecond short of the 1200 ms cap; the single millisecond below reaches it.
    clock.advance(1199);
    EXPECT_EQ(store->output(), "A") << "a 2.5 s gap waits 1.2 s";
    clock.advance(1);
    // The run clears the flag when it ends, which may take a further turn of the event loop after
    // the clock moves.
    ASSERT_TRUE(test::waitUntil([&] { return !store->isPlaying(); }));
    EXPECT_EQ(store->output(), "AB");
    EXPECT_EQ(store->eventIndex(), 2);
    EXPECT_EQ(clock.pendingSleepers(), 0) << "no wait after the last event";
}

// The five events of steps.cast lie one second apart, so each 1000 ms on the clock plays one more
// digit.
TEST_F(RecordingsStoreTest, PauseResumeRestartAndAPlayBeforeTheOldRunWakes)
{
    openAndRead("steps.cast");
    store->togglePlayback();
    QCoreApplication::processEvents();
    clock.advance(1000);
    EXPECT_EQ(store->output(), "12");
    store->togglePlayback(); // pause
    EXPECT_FALSE(store->isPlaying());
    // Long enough for all three remaining events, had the paused run still been alive.
    clock.advance(5000);
    QCoreApplication::processEvents();
    EXPECT_EQ(store->output(), "12") << "paused: nothing more is played";
    EXPECT_EQ(store->eventIndex(), 2);

    // Resuming does not wait out the rest of the interrupted gap: "3" appears with no advance of
    // the clock.
    store->togglePlayback(); // resume: the next event at once
    QCoreApplication::processEvents();
    EXPECT_EQ(store->output(), "123");
    EXPECT_TRUE(store->isPlaying());

    // Pause and play again before the cancelled run gets to run: it must not
    // clear the new run's flag when it wakes.
    store->togglePlayback();
    // No turn of the event loop lies between the two toggles, so the old run has not yet noticed
    // its cancellation when the new one starts. The new run goes on from index 3 and plays "4" at
    // once.
    store->togglePlayback();
    QCoreApplication::processEvents();
    // The second pass gives both the cancelled run and the new one a chance to run before the flag
    // is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(store->isPlaying());
    EXPECT_EQ(store->output(), "1234");
    clock.advance(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(store->output(), "12345") << "the new run plays on";
    ASSERT_TRUE(test::waitUntil([&] { return !store->isPlaying(); })) << "the new run ends at the last event";
    // Counts the sleeps of the cancelled runs too: none may be left on the clock.
    EXPECT_EQ(clock.pendingSleepers(), 0);

    // The index is 5, equal to the number of events, so there is nothing to play and the flag
    // falls again.
    store->togglePlayback(); // at the end: a run that ends at once
    QCoreApplication::processEvents();
    EXPECT_EQ(store->output(), "12345");
    EXPECT_FALSE(store->isPlaying());

    // Clears the output and the index before returning, without starting playback, so the checks
    // need no turn of the event loop.
    store->restartPlayback();
    EXPECT_EQ(store->output(), "");
    EXPECT_EQ(store->eventIndex(), 0);
    EXPECT_EQ(store->events().size(), 5) << "restart keeps the events";
    store->togglePlayback();
    QCoreApplication::processEvents();
    EXPECT_EQ(store->output(), "1");
    store->restartPlayback();
    // The interrupted run was waiting for "2". Two seconds would have brought "2" and "3" had it
    // lived on.
    clock.advance(2000);
    QCoreApplication::processEvents();
    EXPECT_EQ(store->output(), "") << "a restarted run plays no more";
    EXPECT_FALSE(store->isPlaying());
}

TEST_F(RecordingsStoreTest, OpeningAnotherRecordingWinsOverALateAnswer)
{
    // Filled by the held route when the request arrives. The server sends nothing until the test
    // calls it, so the test chooses when slow.cast is answered.
    homesim::HomeServer::Responder answerA;
    server().heldRoute("GET", "/api/recordings/slow.cast",
                       [&answerA](const homesim::SimRequest&, homesim::HomeServer::Responder respond) { answerA = respond; });
    openAndRead("steps.cast");
    store->togglePlayback();
    QCoreApplication::processEvents();
    EXPECT_TRUE(store->isPlaying());

    // Unlike openAndRead(), open() returns before the answer, so the checks below see the state
    // cleared at once.
    store->open(RecordingsStore::Recording{"slow.cast", 1, "m"});
    EXPECT_FALSE(store->isPlaying()) << "opening stops the old playback";
    EXPECT_TRUE(store->events().isEmpty());
    EXPECT_EQ(store->output(), "");
    EXPECT_EQ(store->eventIndex(), 0);
    // Makes sure the slow.cast request has reached the server before another recording is opened;
    // an empty responder could not be called later.
    ASSERT_TRUE(test::waitUntil([&] { return bool(answerA); }));
    openAndRead("a.cast");
    ASSERT_EQ(store->events().size(), 2);
    answerA(SimResponse::text("{}\n[0,\"o\",\"late\"]\n"));
    ASSERT_TRUE(test::waitUntil([&] { return server().requestsTo("/api/recordings/slow.cast").size() == 1; }));
    // A dropped answer leaves no sign to wait for, so the loop is simply turned twenty times, up
    // to 10 ms each, to let it arrive.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(store->selectedFile(), "a.cast");
    ASSERT_EQ(store->events().size(), 2) << "the late answer of slow.cast is dropped";
    EXPECT_EQ(store->events()[0].text, "A");
}

TEST_F(RecordingsStoreTest, RefusedNamesNeverLeaveTheAppAndAreReportedAsOpenFailures)
{
    // An empty name, the two dot segments, and names holding a control character or a line break.
    for (const QString& name : {QString(""), QString(".."), QString("."), QStringLiteral("a\u0007b.cast"), QStringLiteral("x\ny")}) {
        SCOPED_TRACE(name.toStdString());
        server().clearRequests();
        Log::Capture log;
        openAndRead(name);
        EXPECT_TRUE(server().requestsTo("/api/recordings/" + name).isEmpty());
        // Looks at every request, not just the exact path above, so a name sent in some altered
        // form under the recordings path is caught too. Error reports go to another path and may
        // pass.
        for (const auto& r : server().requests()) EXPECT_FALSE(r.path.startsWith("/api/recordings")) << r.rawPathAndQuery.toStdString();
        ASSERT_TRUE(store->error());
        EXPECT_TRUE(store->error()->startsWith("Bad URL")) << store->error()->toStdString();
        // The refused name still becomes the selected file; it is the error and the empty event
        // list that show the failure.
        EXPECT_EQ(store->selectedFile(), name);
        EXPECT_TRUE(store->events().isEmpty());
        EXPECT_TRUE(log.contains("Recordings open failed: ")) << log.lines().join("\n").toStdString();
    }
    // Asked once for all five names, as the shared throttle may hold back repeated reports.
    EXPECT_TRUE(test::waitUntil([&] { return reportsAndOutbox().contains("settings_recordings_open_error"); }));

    // A name with "/" or a space goes out as one escaped segment.
    serve("team/a b.cast", kRecordingsCast);
    openAndRead("team/a b.cast");
    // The server matches on the decoded path, so only the raw path shows that the slash was sent
    // as %2F. value(0) gives an empty request if none came, and the comparison then fails without
    // a crash.
    EXPECT_EQ(server().requestsTo("/api/recordings/team/a b.cast").value(0).rawPathAndQuery, "/api/recordings/team%2Fa%20b.cast");
    EXPECT_EQ(store->events().size(), 2);
}

TEST_F(RecordingsStoreTest, ListsKeepingTheOldListOnFailureAndReadCRLFCasts)
{
    // Passes the demo handlers through unchanged.
    const auto open = [](homesim::HomeServer::Handler h) { return h; };
    homesim::installRecordingsDemo(server(), open);
    test::runTask(store->loadNow());
    ASSERT_EQ(store->recordings().size(), 4);
    EXPECT_EQ(store->recordings()[0].file, homesim::kDemoColourRecordingFile);
    EXPECT_FALSE(store->isLoading());
    EXPECT_FALSE(store->error());

    // The entry has a file name and nothing else. One such incomplete entry fails the whole load,
    // even with "ok" true.
    server().script("GET", "/api/recordings", SimResponse::json(QJsonObject{{"ok", true}, {"recordings", QJsonArray{QJsonObject{{"file", "x"}}}}}));
    Log::Capture log;
    test::runTask(store->loadNow());
    EXPECT_EQ(store->recordings().size(), 4) << "a failed load keeps the list";
    ASSERT_TRUE(store->error());
    EXPECT_FALSE(store->isLoading());
    EXPECT_TRUE(log.contains("Recordings load failed: ")) << log.lines().join("\n").toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return reportsAndOutbox().contains("settings_recordings_load_error"); }));

    // What counts is a readable recordings array, here an empty one: it replaces the four entries
    // and clears the earlier error.
    server().script("GET", "/api/recordings", SimResponse::json(QJsonObject{{"ok", false}, {"recordings", QJsonArray{}}}));
    test::runTask(store->loadNow());
    EXPECT_TRUE(store->recordings().isEmpty()) << "\"ok\" false with recordings still replaces the list";
    EXPECT_FALSE(store->error());

    openAndRead(homesim::kDemoCRLFRecordingFile);
    const QList<RecordingOutputEvent> crlf = store->events();
    ASSERT_EQ(crlf.size(), 4);
    EXPECT_EQ(crlf[2].text, "Build succeeded.\n");
    // Index 2 with id 3 shows that one earlier event line was not kept as output.
    EXPECT_EQ(crlf[2].id, 3);
    openAndRead(homesim::kDemoColourRecordingFile);
    EXPECT_EQ(store->events().size(), 7) << "the input event is left out";
    EXPECT_EQ(store->events()[0].text, "$ ") << "the title is cleaned away";
}

} // namespace
