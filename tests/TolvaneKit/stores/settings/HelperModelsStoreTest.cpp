/*
 * Checks how a HelperModelsStore keeps its list in step with the simulated server when answers are
 * refused, late or malformed. A reorder shows at once and is undone if the server says no, while
 * overlapping loads are settled in favour of the one started last. An add reports its outcome
 * through the addFinished signal, so that test listens with a signal spy, and the other tests
 * watch the store's state. The fixture creates the store but doesn't load it; each test starts
 * that itself.
 */
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/settings/HelperModelsStore.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"
#include "homesim/demo/SettingsIntegrationsDemo.h"

#include "support/CookieAuth.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Loads, reorders and adds all share this path. GET reads the list, and PUT carries the changes.
const QString helperStoreRoute = QStringLiteral("/api/home/orchestration-models");

class HelperModelsStoreTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        homesim::installSettingsIntegrationsDemo(server(), [](homesim::DemoHandler h) { return h; }, nullptr);
        ASSERT_TRUE(dir.isValid());
        outbox = std::make_unique<ErrorOutbox>(dir.path(), client(), &clock);
        store = std::make_unique<HelperModelsStore>(client(), outbox.get(), nullptr);
    }
    APIClient client() { return APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); }
    // Before the first load() this can only time out, as a new store already counts as loading.
    bool idle() { return test::waitUntil([&] { return !store->loading() && !store->saving(); }); }
    QStringList flashIDs() const
    {
        QStringList out;
        for (const HelperModelRow& r : store->flashRows()) out << r.id;
        return out;
    }
    // Loads use the same path, so the method filter keeps their GETs out of the result.
    QList<QJsonObject> puts()
    {
        QList<QJsonObject> out;
        for (const auto& r : server().requestsTo(helperStoreRoute))
            if (r.method == "PUT") out << r.json().toObject();
        return out;
    }
    QTemporaryDir dir;
    ManualClock clock;
    std::unique_ptr<ErrorOutbox> outbox;
    // Declared last and so destroyed first, while the outbox it points to still exists.
    std::unique_ptr<HelperModelsStore> store;
};

} // namespace

TEST_F(HelperModelsStoreTest, MoveDownSendsTheWholeOrderAndAFailedReorderPutsTheOldRanksBack)
{
    EXPECT_TRUE(store->loading()) << "loading from creation";
    store->load();
    ASSERT_TRUE(idle());
    ASSERT_EQ(flashIDs(), (QStringList{"claude-haiku-4-5", "gpt-5-mini", "gemini-2.5-flash", "qwen/qwen3-coder-flash"}));
    // A snapshot of every tier with its ranks, so the rollback can be compared row by row and not
    // just by flash order.
    const QList<HelperModelRow> before = store->rows();

    // The 200 ms delay leaves time to see the new order on show before the refusal arrives.
    server().script("PUT", helperStoreRoute, SimResponse::error(409, QStringLiteral("The order changed on the server.")).withDelay(200));
    QList<HelperModelRow> moved = store->flashRows();
    // Swaps entries in a copy; the store changes only when reorder() is called.
    moved.swapItemsAt(0, 1);
    store->reorder(moved);
    EXPECT_EQ(store->status(), QStringLiteral("Saving order\u2026"));
    EXPECT_EQ(flashIDs().first(), "gpt-5-mini") << "the new order shows at once";
    // Ranks are renumbered from 1 along with the move, before the server has answered.
    EXPECT_EQ(store->rows().first().rank, 1);
    ASSERT_TRUE(idle());
    EXPECT_EQ(store->rows(), before) << "every rank as it was";
    // The server's own wording follows the fixed label unchanged.
    EXPECT_EQ(store->status(), "Could not save order: The order changed on the server.");
    EXPECT_TRUE(store->statusIsError());

    // The copy still holds the wanted order after the rollback, and the scripted refusal is spent,
    // so the same move now goes through.
    store->reorder(moved);
    ASSERT_TRUE(idle());
    EXPECT_EQ(store->status(), "Order saved.");
    const QJsonArray order = puts().last().value("order").toArray();
    QStringList sent;
    for (const QJsonValue& item : order) sent << item.toObject().value("id").toString();
    EXPECT_EQ(sent, (QStringList{"gpt-5-mini", "claude-haiku-4-5", "gemini-2.5-flash", "qwen/qwen3-coder-flash", "gpt-5", "claude-opus-4-1"}))
        << "flash rows in the new order, then the other tiers in helper order";
}

TEST_F(HelperModelsStoreTest, OverlappingLoadsKeepTheNewerAnswer)
{
    // If this answer won, its single flash row would replace the list and "stale" would be the
    // first id.
    const QJsonObject stale{{"models", QJsonArray{QJsonObject{{"cli", "old"}, {"cliLabel", "Old"}, {"id", "stale"}, {"label", "Stale"},
                                                              {"tier", "flash"}, {"priority", 1}, {"enabled", true}}}},
                            {"lookupChoices", QJsonArray{}}};
    server().script("GET", helperStoreRoute, SimResponse::json(stale).withDelay(500));
    store->load();
    // The first request must have taken the slow script before the second load starts, or the
    // second could be the one to get it.
    ASSERT_TRUE(test::waitUntil([&] { return server().hitCount(helperStoreRoute) == 1; }));
    store->load();
    // The second answer has no delay, so it is the one that fills the empty list.
    ASSERT_TRUE(test::waitUntil([&] { return !store->rows().isEmpty(); }));
    test::waitUntil([] { return false; }, std::chrono::milliseconds(700)); // the slow, older answer arrives meanwhile
    EXPECT_EQ(flashIDs().first(), "claude-haiku-4-5");
    // The late answer must not leave the store loading either.
    EXPECT_FALSE(store->loading());
}

TEST_F(HelperModelsStoreTest, ADuplicateAddAnswersTheSheetTextAndAMalformedLoadKeepsTheRows)
{
    store->load();
    ASSERT_TRUE(idle());
    // Records each signal with its argument: a message for a failed add, nullopt for a successful
    // one.
    QSignalSpy finished(store.get(), &HelperModelsStore::addFinished);
    store->add("claude", "claude-haiku-4-5", std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(finished.at(0).at(0).value<std::optional<QString>>(), QStringLiteral("That model is already in the list."));
    // A refused add is answered only through the signal.
    EXPECT_FALSE(store->status()) << "the pane's status is left alone";

    store->add("codex", "gpt-5-nano", QStringLiteral("Nano"));
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(finished.at(1).at(0).value<std::optional<QString>>(), std::nullopt);
    EXPECT_EQ(store->status(), "Added Nano.");
    // The label is sent because one was given, and the success text uses it too.
    EXPECT_EQ(puts().last(), (QJsonObject{{"action", "add"}, {"cli", "codex"}, {"id", "gpt-5-nano"}, {"label", "Nano"}}));

    const qsizetype shown = store->rows().size();
    // The id is a number where a string belongs, so decoding fails although the request succeeded.
    server().script("GET", helperStoreRoute, SimResponse::json(QJsonObject{{"models", QJsonArray{QJsonObject{{"id", 3}}}}}));
    store->load();
    ASSERT_TRUE(idle());
    // A list that can't be read must not empty the one on show; only the error is set.
    EXPECT_EQ(store->rows().size(), shown);
    ASSERT_TRUE(store->error());
    EXPECT_TRUE(store->error()->startsWith("Could not load models: ")) << store->error()->toStdString();
}
