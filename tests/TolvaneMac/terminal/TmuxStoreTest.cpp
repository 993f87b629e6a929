// This computer's sessions against the session-listener stand-in and a
// private tmux server: titles from "/live", the fallback to tmux names with
// `degraded`, starting and resuming through "/trigger" confirmed by tmux,
// typing with send-keys, and the arrival and expected-exit bookkeeping.
#include "TolvaneMac/terminal/TmuxStore.h"

#include "TolvaneKit/core/Clock.h"

#include "RemoteTerminalsRig.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>

namespace tolvane {
namespace {

class TmuxStoreTest : public test::RemoteTerminalsRig {
protected:
    void SetUp() override
    {
        RemoteTerminalsRig::SetUp();
        // A skip in SetUp also skips the test body, so the store that is never created here is not
        // used. TearDown still runs and puts the shared state back.
        if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        store = std::make_unique<TmuxStore>(&clock);
        TmuxStore::Strategies strategies;
        // Keeps the tests independent of whether Tailscale is installed or running on the machine.
        strategies.tailscale = []() -> QCoro::Task<TailscaleStatus> { co_return TailscaleStatus{}; };
        // Counts the question and then asks the real tmux, so tests can check how often the store
        // looked without faking the answer.
        strategies.hasSession = [this](QString name) -> QCoro::Task<bool> {
            ++hasSessionChecks;
            auto probe = TmuxCommands::hasSession(name);
            co_return co_await std::move(probe);
        };
        store->setStrategies(strategies);
    }
    /// Refreshes and waits for the cycle to publish (refresh count as a fence).
    void refreshAndSettle()
    {
        bool published = false;
        // Connected before refresh() is called, so a cycle that publishes quickly is not missed.
        auto connection = QObject::connect(store.get(), &TmuxStore::refreshPublished, [&] { published = true; });
        store->refresh();
        ASSERT_TRUE(test::waitUntil([&] { return published; }));
        QObject::disconnect(connection);
    }
    /// Runs `task` while the manual clock moves 250 ms every 2 ms of real time.
    template <class T> T runWithTicking(QCoro::Task<T> task)
    {
        QTimer ticker;
        // A task that waits on the manual clock would never go on by itself. The ticker moves the
        // clock by one check interval per tick, so a long series of checks passes quickly in real
        // time.
        QObject::connect(&ticker, &QTimer::timeout, [this] { clock.advance(TmuxStore::startCheckIntervalMs); });
        ticker.start(2);
        return test::runTask(std::move(task), std::chrono::seconds(30));
    }

    ManualClock clock;
    // Keeps a pointer to the clock, which is declared first and therefore outlives it.
    std::unique_ptr<TmuxStore> store;
    int hasSessionChecks = 0;
};

// Goes through the causes of a degraded list one after another: an unreadable reply, a refused
// token file, no token and a 401. In the first case the tmux session is checked to stay listed
// without its title. The last step restores the token and expects everything back to normal.
TEST_F(TmuxStoreTest, TitlesComeFromTheListenerAndFailuresFallBackToTmuxNames)
{
    newTmuxSession("codex-s1");
    // Its cli is unknown, so it must stay out of the list; the wait below expects one session, not
    // two.
    newTmuxSession("unknowncli-x");
    listener->setTitle("codex-s1", "Fix the importer");
    // An attach error tied to this session should disappear once a refresh lists the session
    // again.
    store->setAttachError(QString("attach ended"), QString("codex-s1"));
    refreshAndSettle();
    ASSERT_TRUE(test::waitUntil([&] { return store->sessions().size() == 1; }));
    EXPECT_EQ(store->sessions().first().name, "codex-s1");
    EXPECT_EQ(store->sessions().first().title, QString("Fix the importer"));
    EXPECT_FALSE(store->degraded());
    EXPECT_FALSE(store->attachError());
    EXPECT_EQ(listener->server().requestsTo("/live").last().header("authorization"), QByteArray("Bearer ") + kListenerToken);

    // "created" as a string: the whole reply is unreadable, tmux names are shown.
    listener->server().script("GET", "/live",
                              homesim::SimResponse::json(QJsonObject{{"sessions", QJsonArray{QJsonObject{
                                                                          {"name", "codex-s1"}, {"cli", "codex"}, {"id", "s1"},
                                                                          {"created", "1700000000"}, {"attached", false}}}}}));
    refreshAndSettle();
    const QString where = QString("Session titles unavailable — listener at 127.0.0.1:%1 ").arg(listener->port());
    ASSERT_TRUE(test::waitUntil([&] { return store->degraded().has_value(); }));
    EXPECT_EQ(*store->degraded(), where + "sent a reply this app could not read. Showing tmux names instead.");
    ASSERT_EQ(store->sessions().size(), 1);
    EXPECT_FALSE(store->sessions().first().title);

    // A token file others can write is refused with a notice naming it, and nothing goes to the listener.
    const auto liveAsked = listener->server().hitCount("/live");
    const QString tokenPath = launchers.path() + "/trigger-token.txt";
    ASSERT_TRUE(QFile::setPermissions(tokenPath, QFile::ReadOwner | QFile::WriteOwner | QFile::WriteOther));
    // Without this the memoised token would be used again and the file, with its new permissions,
    // would not be looked at.
    FleetAPI::forgetListenerToken();
    refreshAndSettle();
    const QString refused = "Session titles unavailable — Refused " + tokenPath + ": it is writable by group or others.";
    ASSERT_TRUE(test::waitUntil([&] { return store->degraded() == refused + " Showing tmux names instead."; }))
        << store->degraded().value_or("-").toStdString();
    EXPECT_EQ(listener->server().hitCount("/live"), liveAsked);

    // No token: the sign-in text.
    QFile::remove(launchers.path() + "/trigger-token.txt");
    FleetAPI::forgetListenerToken();
    refreshAndSettle();
    ASSERT_TRUE(test::waitUntil([&] {
        return store->degraded() == QString("Sign in to Tolvane to fetch session titles. Showing tmux names instead.");
    })) << store->degraded().value_or("-").toStdString();

    // A 401 forgets the memoised token; the next cycle reads the file again.
    writeToken("stale-token");
    refreshAndSettle();
    ASSERT_TRUE(test::waitUntil([&] { return store->degraded() == where + "returned HTTP 401. Showing tmux names instead."; }))
        << store->degraded().value_or("-").toStdString();
    // There is no forgetListenerToken() here, unlike in the steps above: the refresh below
    // succeeds only if the 401 itself dropped "stale-token".
    writeToken(kListenerToken);
    store->setAttachError(QString("attach ended"), QString("codex-s1"));
    refreshAndSettle();
    ASSERT_TRUE(test::waitUntil([&] { return !store->degraded().has_value(); }));
    EXPECT_FALSE(store->lastError());
    EXPECT_FALSE(store->attachError());
    EXPECT_EQ(store->sessions().first().title, QString("Fix the importer"));
    EXPECT_EQ(listener->server().requestsTo("/live").last().header("authorization"), QByteArray("Bearer ") + kListenerToken);
}

// A session is listed first, so the empty list at the end is a real change and not just the
// starting state.
TEST_F(TmuxStoreTest, SignedOutEmptiesTheListsWithoutAnyRequest)
{
    newTmuxSession("codex-s1");
    refreshAndSettle();
    ASSERT_TRUE(test::waitUntil([&] { return store->sessions().size() == 1; }));
    TmuxStore::Strategies strategies;
    strategies.signedIn = [] { return false; };
    store->setStrategies(strategies);
    const auto hits = listener->server().hitCount("/live");
    store->refresh();
    // Checked without waiting: when signed out, refresh() has to empty the list before it returns.
    EXPECT_TRUE(store->sessions().isEmpty());
    EXPECT_FALSE(store->degraded());
    EXPECT_EQ(listener->server().hitCount("/live"), hits);
}

// resume() asks tmux before it asks the listener, and after a launch it keeps asking tmux until
// the session appears or the checks run out. The number of checks and of "/trigger" calls shows
// how far each attempt got.
TEST_F(TmuxStoreTest, ResumeChecksTmuxFirstRefusesBadIdsAndGivesUpAfterTwentyChecks)
{
    newTmuxSession("codex-running");
    // A session already running is refreshed into the list; that refresh
    // clears the last error when it publishes, so it is waited for before
    // the refusals below set theirs.
    bool published = false;
    QObject::connect(store.get(), &TmuxStore::refreshPublished, [&] { published = true; });
    EXPECT_EQ(runWithTicking(store->resume("codex", "running")), QString("codex-running"));
    ASSERT_TRUE(test::waitUntil([&] { return published; }));
    // One look was enough, and since the session was found no launch was requested.
    EXPECT_EQ(hasSessionChecks, 1);
    EXPECT_EQ(listener->server().hitCount("/trigger"), 0);

    // A space, a slash, 81 characters, an empty id and a letter outside ASCII are each refused
    // before the listener is asked. Dots, underscores and dashes are accepted, even on their own.
    for (const QString& id : {QString("a b"), QString("a/b"), QString(81, 'x'), QString(), QString("é")}) {
        EXPECT_EQ(runWithTicking(store->resume("codex", id)), std::nullopt);
        EXPECT_EQ(store->lastError(), QString("bad session id")) << id.toStdString();
    }
    EXPECT_EQ(listener->server().hitCount("/trigger"), 0);
    EXPECT_TRUE(TmuxStore::isResumableID("._-"));

    // The listener accepts but nothing ever appears.
    listener->setCreatesSessions(false);
    // Starts the count again, so that the sum below covers this attempt alone: one check before
    // the launch and startChecks after it.
    hasSessionChecks = 0;
    EXPECT_EQ(runWithTicking(store->resume("codex", "ghost")), std::nullopt);
    EXPECT_EQ(hasSessionChecks, 1 + TmuxStore::startChecks);
    EXPECT_EQ(store->lastError(), QString("resume did not start (is codex installed?)"));
    // The whole attempt made a single launch request; the later checks only ask tmux.
    EXPECT_EQ(listener->server().hitCount("/trigger"), 1);

    // A listener that makes the session: the name comes back and the list refreshes.
    listener->setCreatesSessions(true);
    // The connection made at the start of the test is still in place, so clearing the flag is
    // enough to wait for the next publish.
    published = false;
    const std::optional<QString> started = runWithTicking(store->newSession("codex"));
    ASSERT_TRUE(started);
    ASSERT_TRUE(test::waitUntil([&] { return published; })); // before the refusal below sets its error
    EXPECT_TRUE(started->startsWith("codex-"));
    // "codex-" takes 6 characters and the generated id the other 36.
    EXPECT_EQ(started->size(), 6 + 36);
    EXPECT_EQ(tmux({"has-session", "-t", "=" + *started}).status, 0);

    // A refused launch.
    listener->setToken("other");
    EXPECT_EQ(runWithTicking(store->newSession("codex")), std::nullopt);
    EXPECT_EQ(store->lastError(), QString("Could not start codex: The Mac session listener returned HTTP 401: unauthorised"));
}

TEST_F(TmuxStoreTest, SendKeysTypesLiterallyThenPressesEnterIntoExactlyThatSession)
{
    newTmuxSession("codex-12");
    // The text goes in literally and the final carriage return becomes a press of Enter. No value
    // means success; otherwise the result is the error text.
    EXPECT_EQ(test::runTask(TmuxStore::sendKeys("echo hi\r", "codex-12")), std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] {
        // cat shows the typed line and, after Enter, echoes it once more.
        const QString screen = tmux({"capture-pane", "-p", "-t", "=codex-12:"}).standardOutput;
        return screen.count("echo hi") == 2;
    }));
    // "codex-1" is the beginning of "codex-12", so a loose tmux match would type into the wrong
    // session. The exact target has to fail instead, and the x must not show up on the other
    // screen, whose text has none of its own.
    const std::optional<QString> missing = test::runTask(TmuxStore::sendKeys("x", "codex-1"));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->isEmpty());
    EXPECT_FALSE(tmux({"capture-pane", "-p", "-t", "=codex-12:"}).standardOutput.contains('x'));
}

TEST_F(TmuxStoreTest, ArrivalsAfterTheFirstListingAndExpectedExitsWithinTenSeconds)
{
    newTmuxSession("codex-a");
    refreshAndSettle();
    ASSERT_TRUE(test::waitUntil([&] { return store->sessions().size() == 1; }));
    // Sessions found by the first listing were there before, so they are not reported as arrivals.
    EXPECT_FALSE(store->appeared());

    // Marks the name as started by this app and returns a placeholder with the cli and id taken
    // from it. A name without a dash cannot be split and gives nothing.
    const std::optional<LocalSession> placeholder = store->justStarted("codex-mine");
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->cli, "codex");
    EXPECT_EQ(placeholder->id, "mine");
    EXPECT_EQ(store->justStarted("nodash"), std::nullopt);
    newTmuxSession("codex-mine");
    newTmuxSession("codex-b");
    refreshAndSettle();
    ASSERT_TRUE(test::waitUntil([&] { return store->sessions().size() == 3; }));
    ASSERT_TRUE(store->appeared());
    // Both sessions turn up in the same refresh, but "codex-mine" was announced beforehand, so
    // only "codex-b" is an arrival.
    EXPECT_EQ(store->appeared()->name, "codex-b");
    store->consumeArrival(*store->appeared());
    EXPECT_FALSE(store->appeared());

    store->expectExitAfterFleetKill("codex-a");
    clock.advance(9000);
    // 9000 ms is still within the ten seconds. Asking uses the entry up, so the second question
    // about the same session gets false.
    EXPECT_TRUE(store->wasExpectedExit("codex-a"));
    EXPECT_FALSE(store->wasExpectedExit("codex-a"));
    store->expectExitAfterFleetKill("codex-b");
    clock.advance(10000);
    // The limit is exclusive: at exactly 10000 ms the exit no longer counts as expected.
    EXPECT_FALSE(store->wasExpectedExit("codex-b"));
    EXPECT_FALSE(store->wasExpectedExit("never"));
}

TEST(TmuxStoreLive, ParsesStrictlyAndSortsNewestFirst)
{
    const QSet<QString> allowed{"codex", "claude"};
    // The newest entry, at 300, is dropped because its cli is not allowed. That leaves 200 before
    // 100. A null title counts as no title, and the unknown key "extra" is ignored.
    const QByteArray good = R"({"sessions":[
        {"name":"codex-1","cli":"codex","id":"1","created":100,"attached":false,"title":null},
        {"name":"other-2","cli":"other","id":"2","created":300,"attached":false},
        {"name":"claude-3","cli":"claude","id":"3","created":200,"attached":true,"title":"T","extra":1}]})";
    const QList<LocalSession> list = TmuxStore::parseLive(good, allowed);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, "claude-3");
    EXPECT_EQ(list[0].title, QString("T"));
    EXPECT_FALSE(list[1].title);
    // One bad entry spoils the whole reply instead of being skipped. The cases are a missing list,
    // an array at the top, a fractional time, a string for attached, a number for the title, and
    // 1e300, which is far too large for an integer time.
    for (const char* bad : {R"({})", R"([])", R"({"sessions":[{"name":"a","cli":"codex","id":"1","created":1.5,"attached":false}]})",
                            R"({"sessions":[{"name":"a","cli":"codex","id":"1","created":1,"attached":"no"}]})",
                            R"({"sessions":[{"name":"a","cli":"codex","id":"1","created":1,"attached":false,"title":3}]})",
                            R"({"sessions":[{"name":"a","cli":"codex","id":"1","created":1e300,"attached":false}]})"})
        EXPECT_ANY_THROW(TmuxStore::parseLive(bad, allowed)) << bad;
}

} // namespace
} // namespace tolvane
