// Saving a profile change through the stand-in server's stateful profile
// routes: the patch names only what it changes, the change shows at once, a
// failed or wrongly shaped answer puts the old profile back.
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "homesim/demo/AttachPartsDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>

using namespace tolvane;

namespace {

// Drives AccountProfileStore::save() against demo routes that keep state, so a successful PUT
// shows both in the store and in the server's own profile. The fixture finishes one read before
// each test body, which gives save() a known profile to change at once and to restore on failure.
// Failures are queued with script(), which answers one request ahead of the demo route. The last
// test needs no server: it compares the bytes that a patch serialises to.
class AccountProfileSaveTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        state = homesim::installAttachPartsDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
        const QUrl base = baseUrl();
        store = std::make_unique<AccountProfileStore>(
            [base] { return APIClient(base, std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); });
        test::runTask(store->refresh());
    }
    // Reads and saves share one path, so the search runs from the newest request backwards and
    // skips whatever is not a PUT. With no PUT recorded the result is an empty object.
    QJsonObject lastPut()
    {
        const auto puts = server().requestsTo("/api/home/account-profile");
        for (auto it = puts.crbegin(); it != puts.crend(); ++it)
            if (it->method == "PUT") return QJsonDocument::fromJson(it->body).object();
        return {};
    }
    std::shared_ptr<homesim::AccountProfileDemoState> state;
    std::unique_ptr<AccountProfileStore> store;
};

TEST_F(AccountProfileSaveTest, APatchOfHelperMessagesChangesOnlyThatAndTakesTheServersProfile)
{
    ASSERT_TRUE(store->profile());
    AccountProfilePatch patch;
    patch.helperMessages = "hidden";
    // Attached before save(), because saving already turns true inside that call. The count of 2
    // expected below is one change to true and one back to false; the refused second save adds
    // none.
    QSignalSpy saving(store.get(), &AccountProfileStore::savingChanged);
    auto task = store->save(patch);
    // Shown at once, before the answer.
    EXPECT_TRUE(store->saving());
    EXPECT_EQ(store->profile()->helperMessages, "hidden");
    EXPECT_FALSE(test::runTask(store->save(patch))); // a second save while one runs changes nothing
    EXPECT_TRUE(test::runTask(std::move(task)));
    EXPECT_FALSE(store->saving());
    EXPECT_EQ(saving.count(), 2);
    // No revision travels with the patch: the exact body names only the change.
    EXPECT_EQ(server().requestsTo("/api/home/account-profile").last().body, QByteArray("{\"helperMessages\":\"hidden\"}"));
    EXPECT_EQ(server().requestsTo("/api/home/account-profile").last().header("Content-Type"), "application/json");
    // The store takes the profile out of the PUT's answer, so the revision moves on without a
    // further read.
    EXPECT_EQ(store->profile()->revision, 2);
    EXPECT_EQ(state->profile().value("helperMessages"), "hidden");
    EXPECT_EQ(state->profile().value("displayName"), "Demo Owner");
}

TEST_F(AccountProfileSaveTest, AFailedOrMisshapenAnswerPutsTheOldProfileBack)
{
    const AccountProfile before = *store->profile();
    AccountProfilePatch patch;
    patch.helperMessages = "expanded";
    struct Case {
        homesim::SimResponse answer;
        const char* what;
    };
    // One case fails by status, the other confirms the request but carries no profile. Their order
    // matters: the repeat after the loop must match the last case to count as the same failure.
    const QList<Case> cases{{homesim::SimResponse::error(500, "profile store down"), "500"},
                            {homesim::SimResponse::json(QJsonObject{{"ok", true}}), "no profile"}};
    for (const Case& c : cases) {
        server().script("PUT", "/api/home/account-profile", c.answer);
        // A fresh capture per case makes the count of 1 apply to that case alone. The second case
        // still logs although an error is already set, because its failure differs from the first.
        Log::Capture log;
        EXPECT_FALSE(test::runTask(store->save(patch))) << c.what;
        EXPECT_EQ(*store->profile(), before) << c.what;
        EXPECT_TRUE(store->error().has_value()) << c.what;
        EXPECT_FALSE(store->saving());
        EXPECT_EQ(log.lines().filter("profile sync failed").size(), 1) << c.what;
    }
    // The same failure again writes no second line; a good save clears the error.
    server().script("PUT", "/api/home/account-profile", homesim::SimResponse::json(QJsonObject{{"ok", true}}));
    Log::Capture log;
    EXPECT_FALSE(test::runTask(store->save(patch)));
    EXPECT_TRUE(log.lines().filter("profile sync failed").isEmpty());
    // Nothing is scripted any more, so this save reaches the demo route and succeeds.
    EXPECT_TRUE(test::runTask(store->save(patch)));
    EXPECT_EQ(store->profile()->helperMessages, "expanded");
    EXPECT_FALSE(store->error());
}

TEST_F(AccountProfileSaveTest, ASaveBeforeTheProfileIsKnownIsSentAndTakesTheServersProfile)
{
    // Drops the profile that SetUp read, so save() has neither a profile to change nor one to put
    // back.
    store->clear();
    AccountProfilePatch patch;
    patch.helperMessages = "hidden";
    auto task = store->save(patch);
    EXPECT_FALSE(store->profile().has_value()); // nothing to apply at once
    EXPECT_TRUE(test::runTask(std::move(task)));
    EXPECT_EQ(lastPut(), (QJsonObject{{"helperMessages", "hidden"}}));
    ASSERT_TRUE(store->profile());
    EXPECT_EQ(store->profile()->helperMessages, "hidden");
}

TEST_F(AccountProfileSaveTest, TheServerRefusesAPatchThatCarriesARevision)
{
    // Sent by hand, since a patch made by the store carries no revision.
    const Reply refused =
        send("PUT", "/api/home/account-profile", R"({"revision":1,"appearance":"dark"})",
             {{"Cookie", "cli_session=c00kie"}, {"Content-Type", "application/json"}});
    EXPECT_EQ(refused.status, 400);
    // The refusal applies nothing, not even the acceptable field beside the revision.
    EXPECT_FALSE(state->profile().contains("appearance"));
}

// Comparing bytes also pins the key order, which is not alphabetical: displayName,
// sendWhileWorking, then avatarDataURL. Fields that are not set are left out, so an empty patch
// gives {}.
TEST(AccountProfilePatchBody, NamesOnlyWhatItChangesAndNeverARevision)
{
    struct Case {
        const char* name;
        AccountProfilePatch patch;
        const char* bytes;
    };
    AccountProfilePatch dark;
    dark.appearance = "dark";
    AccountProfilePatch rename;
    rename.displayName = "Ann";
    rename.sendWhileWorking = "queue";
    // With changesAvatar set and no avatarDataURL, the body carries an explicit null, which
    // removes the avatar.
    rename.changesAvatar = true;
    AccountProfilePatch avatarIgnored;
    // Without changesAvatar the data URL stays out of the body, so sending a picture takes both
    // fields.
    avatarIgnored.avatarDataURL = "data:image/png;base64,AAAA";
    AccountProfilePatch avatarSet = avatarIgnored;
    avatarSet.changesAvatar = true;
    avatarSet.helperMessages = "expanded";
    const Case cases[] = {
        {"empty", AccountProfilePatch{}, "{}"},
        {"dark only", dark, R"({"appearance":"dark"})"},
        {"rename and remove the avatar", rename, R"({"displayName":"Ann","sendWhileWorking":"queue","avatarDataURL":null})"},
        {"avatar without changesAvatar", avatarIgnored, "{}"},
        {"avatar set", avatarSet, R"({"helperMessages":"expanded","avatarDataURL":"data:image/png;base64,AAAA"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.patch.toJsonBytes(), QByteArray(c.bytes)) << c.name;
}

} // namespace
