// "Settings for all CLIs" against the demo server: a failed first load keeps
// Save off and the typed arguments, a save sends trimmed values with line
// breaks kept and the automatic update only when it changed and then reads
// the document again, "Run now" started / reused / 409 / failed, and the
// reports through the throttled outbox (30 failing loads in a minute make 10
// deliveries). The ordering and text rules are checked on their own.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/cliupdates/CLIStartupArgsRules.h"
#include "TolvaneKit/stores/cliupdates/CLIStartupArgsStore.h"

#include "support/RunTask.h"
#include "tests/TolvaneKit/stores/cliupdates/CLIUpdatesFixture.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Runs CLIStartupArgsStore against the demo server, with the outbox and manual clock of the base
// fixture. Tests load the settings document, edit fields on the store, save or start an update,
// and then compare the store's notes and errors with the requests the server saw. The settings are
// read and written on one path, so lastPut() picks out the writes. Failures pass through the
// outbox, whose limit moves on only with the clock. A separate test checks the text rules without
// a server.
class CLIStartupArgsStoreTest : public test::cliupdates::CLIOutboxTest {
protected:
    void SetUp() override
    {
        // The base fixture creates the outbox, so it has to run before errors.get() is handed to
        // the store.
        test::cliupdates::CLIOutboxTest::SetUp();
        store = std::make_unique<CLIStartupArgsStore>(client(), errors.get());
    }
    void TearDown() override
    {
        // The store holds a plain pointer to the outbox and does not own it, so it must go before
        // the base fixture tears down.
        store.reset();
        test::cliupdates::CLIOutboxTest::TearDown();
    }
    // Reads share the path with writes, so the method is checked and each later PUT replaces the
    // earlier one. Without any PUT the result is an empty object, whose lookups give empty values.
    QJsonObject lastPut()
    {
        for (const auto& r : server().requestsTo("/api/cli-settings"))
            if (r.method == "PUT") last = QJsonDocument::fromJson(r.body).object();
        return last;
    }

    std::unique_ptr<CLIStartupArgsStore> store;
    QJsonObject last;
};

} // namespace

TEST_F(CLIStartupArgsStoreTest, AFailedFirstLoadKeepsSaveOffAndTheTypedArguments)
{
    // The answer says ok, yet load() must refuse it as a settings document. Its importPreexisting
    // is false while the store starts with true, so taking over even that one field would show
    // below.
    server().script("GET", "/api/cli-settings", SimResponse::json(QJsonObject{{"ok", true}, {"importPreexisting", false}}));
    // Typed before anything has loaded: the failed load must leave it alone, while the successful
    // load further down replaces it with the server's "--model sonnet".
    store->setArg("claude", "--typed");
    test::runTask(store->load());
    EXPECT_FALSE(store->loaded());
    EXPECT_FALSE(store->canSave());
    ASSERT_TRUE(store->loadError());
    EXPECT_TRUE(store->loadError()->contains("/api/cli-settings")) << store->loadError()->toStdString();
    EXPECT_EQ(store->saveFooter(), "Settings did not load. Saving stays off to protect the saved values.");
    EXPECT_EQ(store->args().value("claude"), "--typed");
    EXPECT_TRUE(store->importPreexisting()) << "nothing of the bad answer is taken";
    ASSERT_TRUE(store->schedule()) << "the schedule is read all the same";
    EXPECT_EQ(store->schedule()->lastRun->summary, "3 updated, 2 failed");
    // The report is delivered after load() returns, hence the wait.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 1; }));
    EXPECT_EQ(QJsonDocument::fromJson(server().requestsTo("/api/app-log").last().body).object().value("kind").toString(), "cli_settings_load_error");

    // The scripted answer is used up, so this load gets the demo's document.
    test::runTask(store->load());
    EXPECT_TRUE(store->loaded());
    EXPECT_TRUE(store->canSave());
    EXPECT_EQ(store->keys(), (QStringList{"claude", "codex"}));
    EXPECT_EQ(store->args().value("claude"), "--model sonnet");
    EXPECT_EQ(store->resumeArgs().value("claude"), "--continue");
    // Once a document has loaded, a failing load no longer blocks saving, because the store
    // already holds real values and cannot overwrite the server's with blanks.
    server().script("GET", "/api/cli-settings", SimResponse::error(500, QStringLiteral("down")));
    test::runTask(store->load());
    EXPECT_TRUE(store->canSave()) << "a later failure keeps the loaded values and Save";
    EXPECT_FALSE(store->saveFooter());
    EXPECT_EQ(store->args().value("claude"), "--model sonnet");
}

TEST_F(CLIStartupArgsStoreTest, SaveTrimsKeepsLineBreaksSendsTheAutoUpdateOnlyWhenChangedAndReadsAgain)
{
    test::runTask(store->load());
    // The leading space, the tab and the no-break space have to go, while the line break that ends
    // the codex resume arguments has to stay.
    store->setArg("claude", QStringLiteral(" --model x\t\u00A0"));
    store->setArg("codex", QString());
    store->setResumeArg("codex", QStringLiteral("--resume\n"));
    // The count covers each request on this path, whatever its method. One save therefore adds at
    // least two: the PUT and the read that follows it.
    const int reads = server().hitCount("/api/cli-settings");
    test::runTask(store->save());
    QJsonObject body = lastPut();
    EXPECT_EQ(body.value("claude").toString(), "--model x");
    EXPECT_TRUE(body.contains("codex")) << "an emptied field is sent as empty text";
    EXPECT_EQ(body.value("resumeArgs").toObject().value("codex").toString(), "--resume\n");
    EXPECT_TRUE(body.value("importPreexisting").toBool());
    EXPECT_FALSE(body.contains("cliAutoUpdate")) << "unchanged";
    EXPECT_FALSE(body.contains("models"));
    EXPECT_EQ(store->saveNote(), "Saved");
    EXPECT_GE(server().hitCount("/api/cli-settings"), reads + 2) << "the document is read again";
    // The field shows the value as read back, so the spaces typed around it are gone here too.
    EXPECT_EQ(store->args().value("claude"), "--model x");
    EXPECT_FALSE(store->saving());

    // A changed setting is sent whole, both enabled and hour.
    store->setAutoUpdate(CliAutoUpdate::make(false, 7));
    test::runTask(store->save());
    EXPECT_EQ(lastPut().value("cliAutoUpdate").toObject(), (QJsonObject{{"enabled", false}, {"hour", 7}}));
    // A successful save makes the sent value the new point of comparison, so this save with no
    // further change leaves the field out.
    test::runTask(store->save());
    EXPECT_FALSE(lastPut().contains("cliAutoUpdate")) << "saved once, not again";

    // When the PUT fails, the server's text becomes the save error unchanged, and the edit must
    // not be replaced by the older saved value.
    server().script("PUT", "/api/cli-settings", SimResponse::error(500, QStringLiteral("read-only")));
    store->setArg("claude", "--edited");
    test::runTask(store->save());
    EXPECT_EQ(store->saveError(), "read-only");
    EXPECT_EQ(store->args().value("claude"), "--edited") << "the edit stays";
}

TEST_F(CLIStartupArgsStoreTest, RunNowStartsJoinsAndReportsOnlyRealFailures)
{
    // The order matters: the first run starts an update, and the two after it find one running.
    // Both of those count as success with the same note.
    const QStringList notes{"Update started", "An update is already running", "An update is already running"};
    for (const QString& note : notes) {
        const int schedules = server().hitCount("/api/home/update/schedule");
        test::runTask(store->runNow());
        EXPECT_EQ(store->runNote(), note);
        EXPECT_FALSE(store->runError());
        // Each run reads the schedule exactly once afterwards, also when it only joined a running
        // update.
        EXPECT_EQ(server().hitCount("/api/home/update/schedule"), schedules + 1);
        EXPECT_EQ(server().requestsTo("/api/home/update/schedule/run-now").last().body, "{}");
    }
    // A real failure replaces the note left by the run before, so a note and an error never stand
    // together here, and the button is free again.
    server().script("POST", "/api/home/update/schedule/run-now", SimResponse::error(500, QStringLiteral("scheduler offline")));
    test::runTask(store->runNow());
    EXPECT_EQ(store->runError(), "scheduler offline");
    EXPECT_FALSE(store->runNote());
    EXPECT_FALSE(store->runBusy());
    // A count of exactly one also proves that the three runs above reported nothing.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount("/api/app-log") == 1; }));
    EXPECT_EQ(QJsonDocument::fromJson(server().requestsTo("/api/app-log").last().body).object().value("kind").toString(), "cli_settings_run_error");

    // A schedule that cannot be read sets its own error and keeps the last good status on show.
    server().script("GET", "/api/home/update/schedule", SimResponse::error(500, QStringLiteral("no schedule")));
    test::runTask(store->loadSchedule());
    EXPECT_TRUE(store->schedule()) << "the older status stays";
    EXPECT_EQ(store->scheduleError(), "Could not load update status: no schedule");
}

TEST_F(CLIStartupArgsStoreTest, ThirtyFailingLoadsInAMinuteDeliverTen)
{
    // Thirty different failures (one report per distinct detail and minute anyway).
    for (int i = 0; i < 30; ++i) {
        // The number in the text makes each failure different. Equal ones would become a single
        // report and never reach the limit.
        server().script("GET", "/api/cli-settings", SimResponse::error(500, QStringLiteral("down #%1").arg(i)));
        test::runTask(store->load());
    }
    // With the clock unmoved, flushing by hand must not get past the limit of ten.
    test::runTask(errors->flush());
    EXPECT_EQ(server().hitCount("/api/app-log"), 10);
    // 61 s is just beyond the one-minute window. Only "more than ten" is required, so the test
    // does not fix how many of the waiting twenty go out at once.
    clock.advance(61'000);
    test::runTask(errors->flush());
    EXPECT_GT(server().hitCount("/api/app-log"), 10) << "the rest wait on disk for the next window";
}

TEST(CLIStartupArgsRules, OrderTitlesPlaceholdersAndTrimming)
{
    HarnessCatalog catalog;
    for (const char* id : {"claude", "codex", "gemini"}) {
        HarnessProfile p;
        p.id = id;
        p.label = QStringLiteral("Label ") + id;
        p.settingsKey = QString::fromLatin1(id);
        // Only codex has a hint, so the same catalog serves both the lookup that finds one and the
        // lookups that fall through.
        if (QLatin1String(id) == QLatin1String("codex")) p.argsHint = QStringLiteral("--search");
        catalog.harnesses.append(p);
    }
    // Known CLIs keep the catalog's order and come first; unknown ones follow by name. Here claude
    // and gemini lead although they stand last and second in the input.
    EXPECT_EQ(CLIStartupArgsRules::ordered({"zeta", "gemini", "Alpha", "claude"}, catalog), (QStringList{"claude", "gemini", "Alpha", "zeta"}));
    EXPECT_EQ(CLIStartupArgsRules::title("codex", catalog), "Label codex");
    // A key the catalog lacks is turned into a title with a capital first letter and the rest in
    // small letters, so "myTool" gives "Mytool". The key "tolvane" has a fixed title of its own.
    EXPECT_EQ(CLIStartupArgsRules::title("myTool", catalog), "Mytool");
    EXPECT_EQ(CLIStartupArgsRules::title("tolvane", catalog), "Tolvane CLI");
    EXPECT_EQ(CLIStartupArgsRules::startupPlaceholder("codex", catalog, HarnessCatalog()), "--search");
    EXPECT_EQ(CLIStartupArgsRules::startupPlaceholder("myTool", catalog, HarnessCatalog()), "--flag value");
    EXPECT_EQ(CLIStartupArgsRules::startupPlaceholder("claude", catalog, catalog), "--flag value");
    // A copy, so the hint set on its first entry, claude, leaves the other catalog without one.
    // The lookup must then go past the first catalog to the built-in one before it settles for
    // "--flag value".
    HarnessCatalog builtIn = catalog;
    builtIn.harnesses[0].argsHint = QStringLiteral("--model opus");
    EXPECT_EQ(CLIStartupArgsRules::startupPlaceholder("claude", catalog, builtIn), "--model opus") << "the built-in hint next";
    // Trimming takes wide Unicode spaces as well as blanks and tabs, but stops at a line break,
    // the same rule that save() follows.
    EXPECT_EQ(CLIStartupArgsRules::trimmed(QStringLiteral(" \t--model x\t \u3000")), "--model x");
    EXPECT_EQ(CLIStartupArgsRules::trimmed(QStringLiteral("--a\n")), "--a\n");
}
