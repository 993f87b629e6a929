// The profile store against the stand-in server: a good answer, wrongly
// shaped answers (the profile stays, the error is set) and the account's
// change signals.
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonObject>
#include <QtTest/QSignalSpy>

using namespace tolvane;

namespace {

// Feeds AccountProfileStore a sequence of answers on one route and checks what each refresh()
// leaves behind. A single store lives through the whole test, so every step depends on the one
// before: a good read, five bad ones, a different account, then clear(). One spy counts account
// changes across all of it, which shows that failed reads emit nothing.
QJsonObject answer(const QString& account, const QString& appearance)
{
    return QJsonObject{{"ok", true},
                       {"profile", QJsonObject{{"account", account}, {"displayName", "Owner"}, {"appearance", appearance}, {"revision", 3}}},
                       {"changed", "profile"},
                       {"machineRevision", 1}};
}

class AccountProfileStoreTest : public test::HomesimTest {
protected:
    AccountProfileStore::ClientFactory client()
    {
        // The URL is copied into the lambda, so the factory does not refer back to the fixture.
        const QUrl base = baseUrl();
        return [base] { return APIClient(base, std::make_shared<test::CookieAuth>(), nullptr, nullptr, false); };
    }
};

TEST_F(AccountProfileStoreTest, ReadsTheProfileAndKeepsItThroughBadAnswers)
{
    AccountProfileStore store(client());
    QSignalSpy accounts(&store, &AccountProfileStore::accountChanged);
    server().routeJson("GET", "/api/home/account-profile", answer("acct-a", "dark"));
    test::runTask(store.refresh());
    ASSERT_TRUE(store.profile().has_value());
    EXPECT_EQ(store.account(), std::optional<QString>("acct-a"));
    EXPECT_EQ(store.colorScheme(), ColorScheme::dark);
    EXPECT_FALSE(store.error().has_value());
    ASSERT_EQ(accounts.count(), 1);
    EXPECT_EQ(server().requestsTo("/api/home/account-profile").first().header("Cookie"), "cli_session=c00kie");

    // Three bodies that are valid JSON but wrong in shape: no profile, an account that is a
    // number, and a profile that is a string.
    const QJsonValue bad[] = {QJsonObject{{"ok", true}}, QJsonObject{{"ok", true}, {"profile", QJsonObject{{"account", 7}}}},
                              QJsonObject{{"ok", true}, {"profile", "nope"}}};
    for (const QJsonValue& body : bad) {
        server().routeJson("GET", "/api/home/account-profile", body);
        test::runTask(store.refresh());
        EXPECT_EQ(store.account(), std::optional<QString>("acct-a"));
        EXPECT_TRUE(store.error().has_value());
    }
    // Status 200 with a JSON content type, so it is the parsing of the body that has to fail.
    server().route("GET", "/api/home/account-profile",
                   [](const homesim::SimRequest&) { return homesim::SimResponse::text("{not json", 200, "application/json"); });
    test::runTask(store.refresh());
    EXPECT_TRUE(store.error().has_value());
    server().routeJson("GET", "/api/home/account-profile", QJsonObject{{"error", "down"}}, 503);
    test::runTask(store.refresh());
    EXPECT_TRUE(store.error().has_value());
    // Still the one change from no account to acct-a.
    EXPECT_EQ(accounts.count(), 1);

    server().routeJson("GET", "/api/home/account-profile", answer("acct-b", "system"));
    test::runTask(store.refresh());
    EXPECT_EQ(store.account(), std::optional<QString>("acct-b"));
    // "system" names neither light nor dark, so the scheme is unknown rather than left at the
    // earlier dark.
    EXPECT_EQ(store.colorScheme(), ColorScheme::unknown);
    EXPECT_FALSE(store.error().has_value());
    ASSERT_EQ(accounts.count(), 2);
    // The signal carries the account that was left; the new one is read from the store.
    EXPECT_EQ(accounts.at(1).at(0).value<std::optional<QString>>(), std::optional<QString>("acct-a"));
    // Going from an account to none counts as a change too, hence the third signal.
    store.clear();
    EXPECT_EQ(accounts.count(), 3);
    EXPECT_FALSE(store.account().has_value());
}

} // namespace
