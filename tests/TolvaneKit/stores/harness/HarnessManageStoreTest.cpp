// The management store against the stand-in server: the saved copy painted
// at creation, reads and their failures, install, save (local problems
// without a request, the server's problems returned), hide and remove with
// the host's refresh and a reload, the follow loop's limit on the clock, and
// every failure reported once through the outbox.
#include "TolvaneKit/stores/harness/HarnessManageStore.h"

#include "support/RunTask.h"
#include "tests/TolvaneKit/stores/harness/HarnessDemoFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Adds a store factory and outbox helpers to the base fixture. Tests create the store themselves
// because the saved copy is taken up at creation, so the prefetch must be filled first. The store
// is handed raw pointers to fixture members, so it must be gone before TearDown; a local in the
// test body is.
class HarnessManageStoreTest : public test::harness::HarnessOutboxTest {
protected:
    std::unique_ptr<HarnessManageStore> makeStore()
    {
        HarnessManageStore::Services services;
        services.catalog = &catalog;
        services.prefetch = prefetch.get();
        services.errors = errors.get();
        services.clock = &clock;
        // Gives the machine list when there is no matrix. Its label "Server" differs from the
        // demo's "Home server", so a test can tell which source was used.
        services.fallbackMachines = [] { return QList<HarnessMachine>{{"server", "Server"}}; };
        // Stands for the host's refresh: it only counts its runs, and the co_return makes the
        // lambda a coroutine as the Task return type requires.
        return std::make_unique<HarnessManageStore>(client(), [this]() -> QCoro::Task<void> {
            ++changedRuns;
            co_return;
        }, std::move(services));
    }
    /// Reports the server received, by kind.
    QStringList reportKinds()
    {
        QStringList kinds;
        for (const auto& r : server().requestsTo("/api/app-log")) kinds.append(QJsonDocument::fromJson(r.body).object().value("kind").toString());
        return kinds;
    }
    /// Flushes the outbox until a report of `kind` was delivered (a flush
    /// already running leaves later reports for the next one).
    bool delivered(const QString& kind)
    {
        // Twenty rounds of up to 250 ms put a limit of about 5 s on the waiting, so a report that
        // never comes fails the test instead of hanging it.
        for (int i = 0; i < 20; ++i) {
            test::runTask(errors->flush());
            if (test::waitUntil([&] { return reportKinds().contains(kind); }, std::chrono::milliseconds(250))) return true;
        }
        return false;
    }
    // Returns a copy, so the profile stays valid when a change reloads the rows. An unknown id
    // marks the test failed but does not stop it; the caller goes on with an empty profile.
    HarnessProfile profile(const HarnessManageStore& store, const QString& id)
    {
        for (const HarnessProfile& p : store.rows())
            if (p.id == id) return p;
        ADD_FAILURE() << "no row " << id.toStdString();
        return {};
    }

    // Tells changes that refresh the host from those that do not: an install leaves it at 0, a
    // successful save or hide adds one.
    int changedRuns = 0;
};

} // namespace

TEST_F(HarnessManageStoreTest, PaintsTheSavedCopyUntilItsFirstRead)
{
    // The copy differs from the live demo in every part checked below: its own machine label, a
    // single unknown harness and a refresh marked as running.
    const QByteArray saved = R"({"machines": [{"key": "server", "label": "Saved server"}], "harnesses": [{"id": "saved", "label": "Saved"}],
                                 "cells": [{"machine": "server", "cli": "saved", "checking": true}], "refresh": {"running": true}})";
    // Must come before makeStore(), since a copy recorded later would not be there to paint.
    prefetch->record(SettingsStatusCopy::prepare(saved, {}), prefetch->generation(), true);
    auto store = makeStore();
    ASSERT_TRUE(store->matrix());
    EXPECT_TRUE(store->painted());
    EXPECT_EQ(store->machines().first().label, "Saved server");
    EXPECT_EQ(store->rows().size(), catalog.catalog().harnesses.size()) << "rows come from the catalogue while the copy shows";
    // The copy says running is true, but a saved state must not pass for a refresh going on now.
    EXPECT_FALSE(store->refreshing());

    test::runTask(store->load(false));
    EXPECT_FALSE(store->painted());
    EXPECT_EQ(store->rows().first().id, "claude");
    EXPECT_EQ(store->machines().first().label, "Home server");
    EXPECT_FALSE(store->error());
    // Ids are not made unique: "claude" takes both of the first two places.
    const QStringList taken = store->takenIds();
    EXPECT_EQ(taken.mid(0, 2), (QStringList{"claude", "claude"}));
}

TEST_F(HarnessManageStoreTest, UnreadableCopyIsNoCopyAndAFailedReadKeepsTheView)
{
    // A number where the machine array belongs makes the whole copy unusable, so the store starts
    // with no matrix and the fallback machine.
    prefetch->record(SettingsStatusCopy::prepare(R"({"machines": 3})", {}), prefetch->generation(), true);
    auto store = makeStore();
    EXPECT_FALSE(store->matrix());
    EXPECT_FALSE(store->painted());
    EXPECT_EQ(store->machines(), (QList<HarnessMachine>{{"server", "Server"}}));

    // Without a count the scripted answer serves one request, so the second load below reaches the
    // normal route and succeeds.
    server().script("GET", "/api/home/harnesses", SimResponse::text("Service unavailable", 503));
    test::runTask(store->load(false));
    ASSERT_TRUE(store->error());
    EXPECT_EQ(store->error()->message(), "Tolvane is not answering. Your last view is kept.");
    EXPECT_FALSE(store->loading());
    ASSERT_TRUE(delivered("cli_connections_load_error"));
    test::runTask(store->load(false));
    EXPECT_FALSE(store->error()) << "a read that works clears the failure";
}

TEST_F(HarnessManageStoreTest, InstallsAndSaysWhere)
{
    auto store = makeStore();
    test::runTask(store->load(false));
    // The command in the notice is the one for this CLI; the demo's answer supplies what the
    // scripted one below leaves out.
    test::runTask(store->install({"workstation", "Workstation"}, profile(*store, "gemini")));
    EXPECT_EQ(store->notice(), QString("Install command sent on Workstation: npm install -g gemini. It runs in a terminal session on that "
                                       "machine; Gemini CLI appears here once detected."));
    EXPECT_TRUE(store->busy().isEmpty());
    EXPECT_EQ(changedRuns, 0) << "an install reads nothing again";
    // This answer names no command, so the notice must drop the colon and the command and still
    // read as a sentence.
    server().script("POST", "/api/home/harnesses/install",
                    SimResponse::json(QJsonObject{{"machine", "server"}, {"cli", "kimi"}, {"id", "i-1"}}));
    test::runTask(store->install({"server", "Home server"}, profile(*store, "kimi")));
    EXPECT_EQ(store->notice(), QString("Install command sent on Home server. It runs in a terminal session on that machine; Kimi Code appears here once detected."));
}

TEST_F(HarnessManageStoreTest, SavesACustomCLI)
{
    auto store = makeStore();
    test::runTask(store->load(false));
    // Invalid on purpose: the id belongs to an existing row and no program is set.
    CustomHarnessForm form;
    form.name = "Jules";
    form.id = "claude";
    // save() returns the list of problems, or nothing when the CLI was saved.
    const std::optional<QStringList> local = test::runTask(store->save(form));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->size(), 3);
    EXPECT_EQ(server().hitCount("/api/home/harnesses/custom"), 0) << "local problems send nothing";
    EXPECT_TRUE(store->busy().isEmpty());

    form.id = "jules";
    // The space is the one thing wrong now, so exactly one problem comes back, together with a
    // general error().
    form.program = "jules cli";
    form.install.insert("server", "npm:@google/jules");
    const std::optional<QStringList> refused = test::runTask(store->save(form));
    EXPECT_EQ(refused, (QStringList{"The program must be one name on the PATH or a full path, without spaces."}));
    EXPECT_EQ(store->error()->message(), "The CLI was not saved: fix the form.");

    form.program = "jules";
    // The same form with only the program corrected. Success also has to clear the error left by
    // the refused attempt.
    EXPECT_FALSE(test::runTask(store->save(form)));
    EXPECT_EQ(store->notice(), QString("Saved Jules. It now shows in New Session, Assign and this page. Run Test below."));
    EXPECT_FALSE(store->error());
    // Exactly one run, so neither of the two refused saves refreshed the host.
    EXPECT_EQ(changedRuns, 1);
    EXPECT_EQ(profile(*store, "jules").source, QString("custom"));
    EXPECT_EQ(state->revision(), "homesim-demo-2");
    // The report belongs to the refused save; the later success does not withdraw it.
    EXPECT_TRUE(delivered("cli_connections_define_error"));
}

TEST_F(HarnessManageStoreTest, HidesShowsAndRemoves)
{
    auto store = makeStore();
    test::runTask(store->load(false));
    // The profile is looked up anew for each call, because every change reloads the rows and an
    // older copy would carry the old hidden state.
    test::runTask(store->setHidden(profile(*store, "claude"), true));
    EXPECT_EQ(store->notice(), QString("Claude Code hidden from pickers."));
    EXPECT_TRUE(profile(*store, "claude").isHidden());
    EXPECT_EQ(changedRuns, 1);
    test::runTask(store->setHidden(profile(*store, "claude"), false));
    EXPECT_EQ(store->notice(), QString("Claude Code shown."));

    // A change that works followed by a reload that fails shows both.
    server().script("GET", "/api/home/harnesses", SimResponse::text("Service unavailable", 503));
    // Only the GET is scripted to fail, so the change itself goes through.
    test::runTask(store->setHidden(profile(*store, "codex"), true));
    EXPECT_EQ(store->notice(), QString("Codex hidden from pickers."));
    EXPECT_TRUE(store->error());

    // The lookup relies on the rows surviving the failed reload above. "claude" is built in, not
    // custom, so the server refuses to remove it.
    test::runTask(store->remove(profile(*store, "claude")));
    EXPECT_EQ(store->error()->message(), "No custom CLI with that id.");
    EXPECT_FALSE(store->notice()) << "a change clears the last notice when it starts";
    EXPECT_TRUE(delivered("cli_connections_manage_error"));
    test::runTask(store->remove(profile(*store, "crush")));
    EXPECT_EQ(store->notice(), QString("Crush removed (the program stays installed)."));
}

TEST_F(HarnessManageStoreTest, FollowsARefreshAtMostFortyReads)
{
    auto store = makeStore();
    QJsonObject refreshing{{"machines", QJsonArray{QJsonObject{{"key", "server"}, {"label", "Home server"}}}},
                           {"harnesses", QJsonArray{}},
                           {"cells", QJsonArray{}},
                           {"refresh", QJsonObject{{"running", true}}}};
    // The count of -1 keeps this answer in place for every read until clearScripts(), so the
    // refresh never appears to end and only the limit can stop the loop.
    server().script("GET", "/api/home/harnesses", SimResponse::json(refreshing), -1);
    test::runTask(store->load(false));
    ASSERT_TRUE(store->refreshing());
    // The load above already counted as a read, so the limit is measured from here.
    const int before = store->readsDone();
    CancellationToken token;
    // Started but not awaited yet: the loop sleeps on the manual clock, and waiting for it here
    // would block with nobody to advance the time.
    auto following = store->followRefresh(token);
    // 45 passes leave slack over the 40 reads expected while still bounding the test.
    for (int i = 0; i < 45; ++i) {
        // After the last read there may be no sleeper left, so waiting for a sleeper alone would
        // time out at the limit.
        ASSERT_TRUE(test::waitUntil([&] { return clock.pendingSleepers() > 0 || store->readsDone() - before >= 40; })) << i;
        if (store->readsDone() - before >= 40) break;
        // Taken before the clock moves, because the read may begin as soon as the sleeper wakes.
        const int reads = store->readsDone();
        clock.advance(HarnessManageStore::followIntervalMs);
        ASSERT_TRUE(test::waitUntil([&] { return store->readsDone() > reads; })) << i;
    }
    test::runTask(std::move(following));
    // Checked after the task has ended, so a 41st read would show.
    EXPECT_EQ(store->readsDone() - before, 40);
    EXPECT_EQ(clock.pendingSleepers(), 0);

    // A read that shows no refresh ends the loop at once.
    server().clearScripts();
    test::runTask(store->load(false));
    EXPECT_FALSE(store->refreshing());
    const int after = store->readsDone();
    // Nobody advances the clock here, so this returns only if the loop checks for a refresh before
    // it sleeps.
    test::runTask(store->followRefresh(CancellationToken()));
    EXPECT_EQ(store->readsDone(), after);
}
