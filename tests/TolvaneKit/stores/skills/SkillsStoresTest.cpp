// The skills store and the skills status store against the stand-in
// server's demo skills: the per-skill operations and their notices, preview
// then install, a failure's notice with exactly one outbox report, the
// settings cache copy, the 10 s first-load retry while shown (manual clock),
// and fixing a stale CLI; a status answer of the wrong shape keeps the last
// status.
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"
#include "TolvaneKit/stores/skills/SkillsStatusStore.h"
#include "TolvaneKit/stores/skills/SkillsStore.h"
#include "homesim/SimResponse.h"
#include "homesim/demo/SkillsDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>

namespace tolvane {
namespace {

using homesim::SimResponse;

// Fixture that puts a skills demo server, a manual clock, an error outbox and the settings cache
// under each test. Stores made here share that one cache, which is how one store's load can be
// seen by the next. They hold raw pointers to the cache, outbox and clock, so a store must be gone
// before TearDown; the tests keep them as locals.
class SkillsStoresTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        test::HomesimTest::SetUp();
        // The wrapper hands each demo handler back unchanged, so the demo answers as it is.
        homesim::installSkillsDemo(server(), [](homesim::DemoHandler h) { return h; });
        // The outbox posts its reports to this route; answering it lets reports() read them back
        // from the server's request log.
        server().routeJson("POST", "/api/app-log", QJsonObject{{"ok", true}});
        errors = std::make_unique<ErrorOutbox>(outboxDir.path(), client(), &clock);
        prefetch = std::make_unique<SettingsStatusPrefetch>(clock);
    }
    void TearDown() override
    {
        // The outbox and cache go while the base fixture is still up, because the outbox holds a
        // client for its server.
        errors.reset();
        prefetch.reset();
        test::HomesimTest::TearDown();
    }
    APIClient client() const { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // The last service maps machine ids to display names. It knows only "server", which gives the
    // label "Server" checked in the where rows.
    std::unique_ptr<SkillsStore> makeStore()
    {
        return std::make_unique<SkillsStore>(client(), SkillsStore::Services{prefetch.get(), errors.get(), &clock, [] {
                                                 return QHash<QString, QString>{{"server", "Server"}};
                                             }});
    }
    std::unique_ptr<SkillsStatusStore> makeStatusStore()
    {
        return std::make_unique<SkillsStatusStore>(HarnessManageAPI(client()), SkillsStatusStore::Services{prefetch.get(), errors.get(), &clock});
    }
    // Flattens each post to the app log into "kind: detail", in the order of the server's log.
    // Only posts that have already arrived are seen, so a test expecting a report has to wait for
    // it first.
    QStringList reports()
    {
        QStringList out;
        for (const auto& r : server().requestsTo("/api/app-log")) {
            const QJsonObject o = QJsonDocument::fromJson(r.body).object();
            out.append(o.value("kind").toString() + ": " + o.value("detail").toString());
        }
        return out;
    }
    // Counts requests for the list, whatever they were answered, so a 503 counts as a read too.
    int listReads() { return server().requestsTo("/api/home/skills/list").size(); }

    QTemporaryDir outboxDir;
    // Time moves only through advance(), so the ten second retry is tested without waiting for it.
    ManualClock clock;
    std::unique_ptr<ErrorOutbox> errors;
    std::unique_ptr<SettingsStatusPrefetch> prefetch;
};

TEST_F(SkillsStoresTest, OperationsAndTheirNotices)
{
    auto store = makeStore();
    // Connected before the first load, so the count covers that load's change and the equal second
    // one.
    QSignalSpy skillsChanged(store.get(), &SkillsStore::skillsChanged);
    test::runTask(store->load());
    ASSERT_EQ(store->skills().size(), 4);
    ASSERT_TRUE(store->status());
    EXPECT_EQ(skillsChanged.count(), 1);
    test::runTask(store->load());
    EXPECT_EQ(skillsChanged.count(), 1) << "an equal list notifies nobody";
    // The where rows: the stale Codex cell on the server, the Studio Mac unreachable.
    const QList<SkillWhereRow> rows = store->whereRows("release-notes");
    // An unreachable machine still gets its row, with the state "unknown", so three machines give
    // three rows.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].label, "Server");
    EXPECT_EQ(rows[0].state, "stale");
    EXPECT_EQ(rows[1].state, "current");
    EXPECT_EQ(rows[2].state, "unknown");
    // The cache holds the fresh copy.
    ASSERT_TRUE(prefetch->skillsCopy());
    EXPECT_EQ(prefetch->skillsCopy()->skills, store->skills());

    // Copied out of the store, so the argument stays valid and unchanged whatever the operation
    // does to the store's list.
    const Skill code = *store->skill("code-review");
    test::runTask(store->setEnabled(code, false));
    EXPECT_EQ(store->notice(), "\"code-review\" turned off. Syncing every machine…");
    EXPECT_FALSE(store->skill("code-review")->enabled);
    // The busy name must be cleared by the time the task ends.
    EXPECT_FALSE(store->busyName());

    const Skill notes = *store->skill("release-notes");
    test::runTask(store->checkForUpdate(notes));
    EXPECT_EQ(store->notice(), "An update is available (9c41d07).");
    // The check only records the name as updatable; the update below takes it out again.
    EXPECT_TRUE(store->updateAvailable().contains("release-notes"));
    test::runTask(store->update(notes));
    EXPECT_EQ(store->notice(), "Updated \"release-notes\". Syncing every machine…");
    EXPECT_FALSE(store->updateAvailable().contains("release-notes"));
    // Looked up again because notes is the copy taken before the update.
    test::runTask(store->checkForUpdate(*store->skill("release-notes")));
    EXPECT_EQ(store->notice(), "This skill is up to date.");

    test::runTask(store->remove(*store->skill("summarize-logs")));
    EXPECT_EQ(store->notice(), "Removed \"summarize-logs\". A backup was kept. Syncing every machine…");
    EXPECT_FALSE(store->skill("summarize-logs"));
    EXPECT_TRUE(reports().isEmpty());

    // Preview then install: the installed skill comes back and is listed.
    const std::optional<SkillPreview> preview = test::runTask(store->preview("  https://github.com/acme/changelog-helper"));
    // The link was given with two leading spaces and must still preview.
    ASSERT_TRUE(preview);
    const std::optional<Skill> installed = test::runTask(store->install(*preview));
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->name, "changelog-helper");
    EXPECT_EQ(store->notice(), "Installed \"changelog-helper\". Syncing every machine…");
    EXPECT_TRUE(store->skill("changelog-helper"));
}

TEST_F(SkillsStoresTest, AFailureShowsItsPrefixAndReportsOnce)
{
    auto store = makeStore();
    test::runTask(store->load());
    const Skill builtIn = *store->skill("code-review");
    // The server refuses to remove a built-in skill. The shown message is "Could not remove
    // code-review: " followed by the server's text, while the report carries the server's text
    // alone.
    test::runTask(store->remove(builtIn));
    ASSERT_TRUE(store->error());
    EXPECT_EQ(store->error()->message(), "Could not remove code-review: Built-in skills can be turned off but not removed.");
    EXPECT_TRUE(store->skill("code-review")) << "the list stays";
    EXPECT_FALSE(store->notice());
    // The report may reach the server after the remove task has ended, hence the wait. The whole
    // list is then compared, so a second report already received would fail the test.
    ASSERT_TRUE(test::waitUntil([&] { return reports().size() >= 1; }));
    EXPECT_EQ(reports(), (QStringList{"skills_manager_error: Built-in skills can be turned off but not removed."}));
    // The raw body is read here because reports() keeps only the kind and the detail.
    const QJsonObject body = QJsonDocument::fromJson(server().requestsTo("/api/app-log").last().body).object();
    EXPECT_FALSE(body.value("build").toString().isEmpty());

    // A preview that fails keeps nothing and says why; a later success clears the error.
    EXPECT_FALSE(test::runTask(store->preview("https://example.com/x")));
    EXPECT_EQ(store->error()->message(), "Could not check that link: Only public GitHub links can be added.");
    EXPECT_TRUE(test::runTask(store->preview("https://github.com/a/b")));
    EXPECT_FALSE(store->error());

    // A status of the wrong shape: the list still loads, the status is gone with a reason.
    server().script("GET", "/api/home/skills/status", SimResponse::json(QJsonObject{{"machines", QJsonArray{QJsonObject{{"machine", 3}}}}}));
    // The machine is the number 3 where a name is expected. The list and the status are judged
    // apart, so this sets statusError() and leaves error() empty.
    test::runTask(store->load());
    EXPECT_FALSE(store->status());
    EXPECT_EQ(store->statusError(), "Machine status is not available: Unexpected answer from /api/home/skills/status.");
    EXPECT_FALSE(store->error());
    // The rows are built from the status, so without one there are none, even for a listed skill.
    EXPECT_TRUE(store->whereRows("code-review").isEmpty());
    ASSERT_TRUE(prefetch->skillsCopy());
    EXPECT_TRUE(prefetch->skillsCopy()->status) << "the cache keeps the status it had for a fresh list without one";
}

TEST_F(SkillsStoresTest, FirstLoadRetriesEveryTenSecondsWhileShown)
{
    // The -1 keeps this answer in force for every read until clearScripts(); without a count, a
    // script serves a single request.
    server().script("GET", "/api/home/skills/list", SimResponse::empty(503), -1);
    auto store = makeStore();
    // Showing the store starts the load by itself; this test never calls load().
    store->setShown(true);
    ASSERT_TRUE(test::waitUntil([&] { return store->loadsDone() == 1; }));
    ASSERT_TRUE(store->error());
    EXPECT_EQ(store->error()->message(), "Could not load skills: Tolvane is not answering. Your last view is kept.");
    EXPECT_EQ(store->error()->code(), "server_unavailable");
    // The retry must already be sleeping before the clock moves. Otherwise its ten seconds would
    // be counted from the later time and the checks below would be off.
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0; }));
    // One millisecond short of 10'000, so the retry is not due; the advance(1) below makes it due.
    clock.advance(9'999);
    // Gives a retry that woke too early the chance to run before the reads are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(listReads(), 1);
    clock.advance(1);
    ASSERT_TRUE(test::waitUntil([&] { return store->loadsDone() == 2; }));
    EXPECT_EQ(listReads(), 2);

    // Hidden: the wait ends and nothing loads again.
    ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0; }));
    // The 60 seconds that follow would be enough for several retries if hiding did not end the
    // wait.
    store->setShown(false);
    clock.advance(60'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(listReads(), 2);
    EXPECT_FALSE(store->retrying());

    // Shown again with the server back: one load, no retry.
    server().clearScripts();
    store->setShown(true);
    // loadsDone() counts failed loads too: two 503 answers and this success make three.
    ASSERT_TRUE(test::waitUntil([&] { return store->loadsDone() == 3 && !store->retrying(); }));
    EXPECT_FALSE(store->error());
    EXPECT_EQ(store->skills().size(), 4);

    // Another error is shown and not retried.
    store->setShown(false);
    // Status 423 comes with its own error text, which is shown after the prefix. The store was
    // hidden first so that showing it again starts a new load.
    server().script("GET", "/api/home/skills/list", SimResponse::json(QJsonObject{{"ok", false}, {"error", "Locked."}, {"code", "locked"}}, 423), -1);
    store->setShown(true);
    ASSERT_TRUE(test::waitUntil([&] { return store->loadsDone() == 4; }));
    ASSERT_TRUE(test::waitUntil([&] { return !store->retrying(); }));
    EXPECT_EQ(store->error()->message(), "Could not load skills: Locked.");
    // With no sleeper left, no later advance of the clock could start a retry.
    EXPECT_EQ(clock.pendingSleepers(), 0);
    EXPECT_EQ(store->skills().size(), 4) << "the last list stays";
}

TEST_F(SkillsStoresTest, StatusStoreFixesTheStaleCliAndKeepsTheLastStatusOnBadInput)
{
    auto status = makeStatusStore();
    status->setShown(true);
    ASSERT_TRUE(test::waitUntil([&] { return status->loadsDone() == 1; }));
    ASSERT_EQ(status->machines().size(), 3);
    // The names come sorted and from the machines' status, so summarize-logs, which the skills
    // list has, is not among them.
    EXPECT_EQ(status->skillNames(), (QStringList{"code-review", "release-notes", "write-tests"}));
    const SkillsMachineStatus server0 = status->machines()[0];
    EXPECT_TRUE(server0.fixable());
    EXPECT_FALSE(status->machines()[2].ok);

    // Connected after the first load, so the two changes counted belong to the fix: busy set, then
    // cleared.
    QSignalSpy busy(status.get(), &SkillsStatusStore::busyChanged);
    test::runTask(status->fix("server", "Server", QStringLiteral("codex")));
    EXPECT_EQ(busy.count(), 2);
    EXPECT_TRUE(status->busy().isEmpty());
    EXPECT_EQ(status->notice(),
              "Synced on Server: 1 file written, old copies backed up next to each file (.pre-sync.<time>).");
    // The store's own machines must show the result of the fix without the test calling load().
    EXPECT_FALSE(status->machines()[0].fixable());
    // The id "server" goes into the request; the label "Server" is used only for the notice.
    EXPECT_EQ(QJsonDocument::fromJson(server().requestsTo("/api/home/skills/fix").last().body).object(),
              (QJsonObject{{"machine", "server"}, {"cli", "codex"}, {"dryRun", false}}));
    // With no CLI named the fix covers the whole machine, where nothing is stale any more.
    test::runTask(status->fix("server", "Server", std::nullopt));
    EXPECT_EQ(status->notice(), "Skills on Server: nothing needed changing.");

    // A cell of the wrong type fails the whole answer: the machines stay, the error shows, one report.
    const QList<SkillsMachineStatus> before = status->machines();
    // The machine and ok fields are valid and only the cell "x" is a string instead of an object,
    // yet no part of the answer may be taken over.
    server().script("GET", "/api/home/skills/status",
                    SimResponse::json(QJsonObject{{"machines", QJsonArray{QJsonObject{{"machine", "server"}, {"ok", true}, {"cells", QJsonArray{"x"}}}}}}));
    test::runTask(status->load());
    EXPECT_EQ(status->machines(), before);
    ASSERT_TRUE(status->error());
    EXPECT_EQ(status->error()->message(), "Unexpected answer from /api/home/skills/status.");
    EXPECT_EQ(status->notice(), "Skills on Server: nothing needed changing.") << "a load leaves the notice";
    ASSERT_TRUE(test::waitUntil([&] { return !reports().isEmpty(); }));
    EXPECT_EQ(reports(), (QStringList{"skills_status_error: Unexpected answer from /api/home/skills/status."}));
}

TEST_F(SkillsStoresTest, StoresPaintFromTheCacheOfTheCurrentAccount)
{
    {
        // The inner scope destroys this store, so what the next one shows can only come from the
        // cache.
        auto store = makeStore();
        test::runTask(store->load());
    }
    auto again = makeStore();
    EXPECT_EQ(again->skills().size(), 4) << "painted from the copy before any load";
    // The status store paints from the status that the skills store's load put into the shared
    // copy; it has loaded nothing itself.
    EXPECT_EQ(makeStatusStore()->machines().size(), 3);
    // A copy recorded without an account is used only while the cache knows none.
    prefetch->adopt("a@example.com");
    // The earlier copy has no account, so it stops being usable once the cache knows one.
    EXPECT_TRUE(makeStore()->skills().isEmpty());
    EXPECT_TRUE(makeStatusStore()->machines().isEmpty());
    {
        auto store = makeStore();
        test::runTask(store->load());
    }
    // A load made after adopt() stamps the copy with the current account, which makes it usable
    // again.
    EXPECT_EQ(prefetch->skillsCopy()->account, "a@example.com");
    EXPECT_EQ(makeStore()->skills().size(), 4);
    // Another account: the copy is forgotten.
    prefetch->adopt("b@example.com");
    EXPECT_FALSE(prefetch->skillsCopy());
    EXPECT_TRUE(makeStore()->skills().isEmpty());
    // A load begun before the cache forgot never writes into it.
    auto store = makeStore();
    // The task is kept in a variable to fix the order: the load begins, the cache is stopped, and
    // only then is the load run to its end.
    auto loading = store->load();
    prefetch->stop();
    test::runTask(std::move(loading));
    EXPECT_FALSE(prefetch->skillsCopy());
}

} // namespace
} // namespace tolvane

namespace tolvane {
namespace {

TEST_F(SkillsStoresTest, AStoreGoneDuringALoadIsLeftAlone)
{
    // The stalled answer keeps the list request open, so the load cannot finish before its store
    // is destroyed.
    server().script("GET", "/api/home/skills/list", SimResponse::faulty(SimResponse::Fault::Stall));
    auto store = makeStore();
    auto loading = store->load();
    auto status = makeStatusStore();
    auto reading = status->load();
    // The tasks belong to the test and outlive their stores. Resuming one must not touch the
    // destroyed store, so it ends by throwing instead.
    store.reset();
    status.reset();
    EXPECT_ANY_THROW(test::runTask(std::move(loading)));
    EXPECT_ANY_THROW(test::runTask(std::move(reading)));
    EXPECT_TRUE(reports().isEmpty()) << "nothing is reported for a store that is gone";
    server().clearScripts();
}

} // namespace
} // namespace tolvane
