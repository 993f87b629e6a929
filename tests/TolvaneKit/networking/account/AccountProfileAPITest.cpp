// The profile client against the stand-in server's profile routes: the
// request forms, the held read, and every kind of failure it reports.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/organizer/SessionTagError.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/account/AccountProfileAPI.h"
#include "homesim/demo/AccountProfileDemo.h"
#include "tests/support/CookieAuth.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonObject>
#include <QtCore/QTimer>

using namespace tolvane;

namespace {

class AccountProfileAPITest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        state = std::make_shared<homesim::AccountProfileDemoState>();
        // The second argument may wrap each route handler; this one hands the handler back
        // unchanged.
        state->install(server(), [](homesim::HomeServer::Handler h) { return h; });
    }
    // Builds a new client on each call. The final false keeps it on the given base URL, so no
    // readiness probe mixes with the recorded requests.
    AccountProfileAPI api(qint64 timeoutMs = AccountProfileAPI::kRequestTimeoutMs) const
    {
        return AccountProfileAPI(APIClient(baseUrl(), std::make_shared<test::CookieAuth>(), nullptr, nullptr, false),
                                 nullptr, timeoutMs);
    }
    // Needs at least one recorded profile request, because last() must not be called on an empty
    // list.
    homesim::SimRequest lastRequest() { return server().requestsTo("/api/home/account-profile").last(); }
    std::shared_ptr<homesim::AccountProfileDemoState> state;
};

// A missing value leaves its parameter out, while zero and negative numbers are sent as they are.
// Only `after` brings wait=1 with it; machinesAfter alone does not ask for a held read.
TEST(AccountProfileRoute, QueryForms)
{
    struct Case {
        std::optional<qint64> after;
        std::optional<qint64> machinesAfter;
        const char* path;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "/api/home/account-profile"},
        {std::nullopt, 4, "/api/home/account-profile?machinesAfter=4"},
        {7, std::nullopt, "/api/home/account-profile?after=7&wait=1"},
        {0, 0, "/api/home/account-profile?after=0&wait=1&machinesAfter=0"},
        {-2, -9, "/api/home/account-profile?after=-2&wait=1&machinesAfter=-9"},
    };
    for (const Case& c : cases) EXPECT_EQ(Endpoint::accountProfile(c.after, c.machinesAfter).path(), c.path) << c.path;
}

TEST_F(AccountProfileAPITest, SendsEachFormWithTheRightMethodHeadersAndBody)
{
    const AccountProfileResponse read = test::runTask(api().index(std::nullopt, std::nullopt));
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.profile.displayName, "Demo Owner");
    EXPECT_EQ(read.machineRevision, 1);
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/account-profile");
    EXPECT_EQ(lastRequest().header("Cookie"), "cli_session=c00kie");

    test::runTask(api().index(std::nullopt, 0)); // machines only: answered at once, never held
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/account-profile?machinesAfter=0");

    // Only the field that is set goes into the body, so the other profile fields are not sent at
    // all.
    AccountProfilePatch patch;
    patch.appearance = "dark";
    const AccountProfileResponse saved = test::runTask(api().update(patch));
    EXPECT_EQ(saved.profile.appearance, "dark");
    // The save moves the profile from revision 1 to 2.
    EXPECT_EQ(saved.profile.revision, 2);
    const homesim::SimRequest put = lastRequest();
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.rawPathAndQuery, "/api/home/account-profile");
    EXPECT_EQ(put.body, QByteArray(R"({"appearance":"dark"})"));
    EXPECT_EQ(put.header("Content-Type"), "application/json");
    EXPECT_EQ(put.header("Origin"), baseUrl().toString(QUrl::FullyEncoded).toUtf8());
}

TEST_F(AccountProfileAPITest, AHeldReadAnswersWhenTheProfileOrTheMachinesMoveOn)
{
    // The hold is longer than the five seconds runTask allows below, so an answer in time can only
    // come from a change and not from the hold running out.
    state->setHoldMs(10'000);
    // Newer than asked already: answered at once.
    EXPECT_EQ(test::runTask(api().index(0, 5)).profile.revision, 1);

    // The call itself sends the request, since QCoro tasks start at once. That lets the test wait
    // until the server really holds it before changing anything.
    auto held = api().index(1, 1);
    ASSERT_TRUE(test::waitUntil([&] { return state->heldCount() == 1; }));
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/account-profile?after=1&wait=1&machinesAfter=1");
    // The timer fires while runTask keeps the event loop going, so the change arrives during the
    // held read.
    QTimer::singleShot(50, [this] { state->changeElsewhere(QJsonObject{{"appearance", "dark"}}, false); });
    const AccountProfileResponse answer = test::runTask(std::move(held), std::chrono::seconds(5));
    EXPECT_EQ(answer.profile.appearance, "dark");
    EXPECT_EQ(answer.profile.revision, 2);

    // Asks from the new state, profile 2 and machines 1. With an older number the server would
    // answer at once and nothing would be held.
    auto machines = api().index(2, 1);
    ASSERT_TRUE(test::waitUntil([&] { return state->heldCount() == 1; }));
    // No profile field changes here; the true moves only the machine revision, from 1 to 2.
    QTimer::singleShot(50, [this] { state->changeElsewhere({}, true); });
    const AccountProfileResponse moved = test::runTask(std::move(machines), std::chrono::seconds(5));
    EXPECT_EQ(moved.changed, "machines");
    EXPECT_EQ(moved.machineRevision, 2);
}

TEST_F(AccountProfileAPITest, FailuresCarryTheirOwnTexts)
{
    struct Case {
        const char* name;
        homesim::SimResponse answer;
        QString message;
        std::optional<QString> code;
        int status;
    };
    // The first row shows that HTTP 200 is not enough: "ok": false is a failure even with a full
    // profile, and it keeps status 200.
    const Case cases[] = {
        {"ok false", homesim::SimResponse::json(QJsonObject{{"ok", false}, {"profile", state->profile()}}),
         "Profile response was not confirmed.", std::nullopt, 200},
        {"signed out", homesim::SimResponse::error(401, "nope"), "You are signed out. Sign in again.", "not_authenticated", 401},
        {"server message", homesim::SimResponse::error(409, "Profile is locked."), "Profile is locked.", std::nullopt, 409},
        {"unavailable", homesim::SimResponse::text("<html><body>down</body></html>", 502, "text/html"),
         "Tolvane is not answering. Your last view is kept.", "server_unavailable", 502},
    };
    for (const Case& c : cases) {
        server().script("GET", "/api/home/account-profile", c.answer);
        try {
            test::runTask(api().index(std::nullopt, std::nullopt));
            // Reached only if the call did not throw. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << c.name;
        } catch (const SessionTagError& e) {
            EXPECT_EQ(e, SessionTagError(c.message, c.code, c.status)) << c.name << ": " << e.message().toStdString();
        }
    }
}

TEST_F(AccountProfileAPITest, AWronglyShapedAnswerIsTheDecodingErrorWithItsPath)
{
    // Each body breaks one thing, and the error names the spot as a dotted path: a missing
    // profile, a string where a boolean belongs, and a profile that lacks its revision.
    const std::pair<QJsonObject, const char*> cases[] = {
        {QJsonObject{{"ok", true}}, "profile"},
        {QJsonObject{{"ok", "true"}, {"profile", state->profile()}}, "ok"},
        {QJsonObject{{"ok", true}, {"profile", QJsonObject{{"account", "a"}, {"displayName", "A"}}}}, "profile.revision"},
    };
    for (const auto& [body, path] : cases) {
        server().script("GET", "/api/home/account-profile", homesim::SimResponse::json(body));
        try {
            test::runTask(api().index(std::nullopt, std::nullopt));
            ADD_FAILURE() << path;
        } catch (const JsonError& e) {
            EXPECT_EQ(e.path(), QString::fromLatin1(path));
        }
    }
    // Cut-off JSON gives the same error type as a wrong shape; it is not turned into a
    // SessionTagError.
    server().script("GET", "/api/home/account-profile", homesim::SimResponse::text("{\"ok\": tr", 200, "application/json"));
    EXPECT_THROW(test::runTask(api().index(std::nullopt, std::nullopt)), JsonError);
}

TEST_F(AccountProfileAPITest, AHoldPastTheTimeOutIsNotAnsweringAndACancelIsCancelled)
{
    state->setHoldMs(5'000);
    try {
        // The client gives up after 300 ms while the server would hold for 5000. No HTTP answer
        // came, so the error carries status 0.
        test::runTask(api(300).index(1, 1));
        ADD_FAILURE() << "a hold past the time-out answered";
    } catch (const SessionTagError& e) {
        EXPECT_EQ(e, SessionTagError("Tolvane is not answering. Your last view is kept.", QStringLiteral("server_unavailable"), 0));
    }

    CancellationToken token;
    auto held = api().index(1, 1, token);
    // At least one rather than exactly one, since the server may still be holding the read that
    // timed out above.
    ASSERT_TRUE(test::waitUntil([&] { return state->heldCount() >= 1; }));
    token.cancel();
    try {
        test::runTask(std::move(held), std::chrono::seconds(3));
        ADD_FAILURE() << "a cancelled read answered";
    } catch (const APIError& e) {
        // A cancel surfaces as an APIError and not as the SessionTagError of a time-out, so
        // callers can tell the two apart.
        EXPECT_EQ(e.kind(), APIError::Case::cancelled);
    }
}

} // namespace
