// Starting a live task through the desktop's REST helper against the demo
// fleet: sent only for CLIs that can start one, opened only on a confirmed
// delivery.
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/ServerConfig.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/platform/KeychainBacking.h"
#include "TolvaneKit/platform/KeychainMemoryBacking.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/auth/FleetError.h"
#include "homesim/demo/SessionActionsDemo.h"

#include "tests/TolvaneMac/auth/FleetSignedInTest.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonObject>

using namespace tolvane;
using homesim::SimRequest;
using homesim::SimResponse;

namespace {

// Drives the helper through its real request path while signed in, so a test can judge a start
// both by the reply it decodes to and by the requests the server recorded.
class FleetLiveTaskTest : public test::FleetSignedInTest {
protected:
    void SetUp() override
    {
        // signInBehindCookie reads baseUrl() and server(), so the base set-up comes first.
        FleetSignedInTest::SetUp();
        // Handlers the demo passes through signedIn answer 401 unless the request carries
        // "cli_session=live-cookie", so a start that lost its cookie would fail here rather than
        // pass unnoticed.
        signInBehindCookie("live-cookie", [](homesim::HomeServer& server, const auto& signedIn) {
            homesim::installSessionActionsDemo(server, signedIn);
        });
    }

    // Machine and prompt are fixed; the tests vary the CLI and the folder. Whatever the task
    // throws comes out of this call, which is what errorOf around start() relies on.
    LiveTaskResponse start(const QString& cli, std::optional<QString> cwd = std::nullopt)
    {
        auto task = FleetAPI::agentStartLive(MachineID("workstation"), cli, "Profile the importer", std::move(cwd));
        return test::runTask(std::move(task));
    }

    // Returns a copy of the thrown E, or nullopt when nothing was thrown. An exception of another
    // type is not caught and fails the test, so the type is checked along with the value.
    template <class E, class F> static std::optional<E> errorOf(F&& f)
    {
        try {
            f();
        } catch (const E& e) {
            return e;
        }
        return std::nullopt;
    }
};

} // namespace

TEST_F(FleetLiveTaskTest, AConfirmedStartOpensTheSession)
{
    const LiveTaskResponse response = start("claude", QString("/home/owner/src/importer"));
    // Sending and confirming are separate steps: start() hands back the decoded reply, and this
    // call decides whether it may be opened.
    const LiveTaskSession opened = FleetAPI::confirmedLiveSession(response);
    EXPECT_EQ(opened.machine, MachineID("workstation"));
    EXPECT_EQ(opened.cli, CLIKind::claude());
    EXPECT_FALSE(opened.id.isEmpty());
    EXPECT_EQ(opened.title, QString("Profile the importer"));

    const QList<SimRequest> sent = server().requestsTo("/api/home/assign-live");
    ASSERT_EQ(sent.size(), 1);
    // Compared as bytes, so the key order counts too. The working folder travels under the key
    // "dir".
    EXPECT_EQ(sent[0].body, QByteArray(R"({"machine":"workstation","cli":"claude","prompt":"Profile the importer","dir":"/home/owner/src/importer"})"));
    EXPECT_EQ(sent[0].header("Origin"), baseUrl().toString().toUtf8());
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
}

TEST_F(FleetLiveTaskTest, AnUnconfirmedDeliveryOpensNothing)
{
    const QJsonObject session{{"machine", "workstation"}, {"cli", "claude"}, {"id", "s-1"}};
    // The first receipt differs from the "delivered" used further down by its capital letter
    // alone, so the status is matched by exact case.
    for (const QJsonObject& receipt : {QJsonObject{{"status", "Delivered"}, {"clientEventId", "e"}},
                                       QJsonObject{{"status", "pending"}, {"clientEventId", "e"}}}) {
        server().script("POST", "/api/home/assign-live",
                        SimResponse::json(QJsonObject{{"ok", true}, {"session", session}, {"receipt", receipt}}));
        const LiveTaskResponse response = start("claude");
        // start() has already succeeded at this point. The refusal comes from the confirmation
        // step and carries 200, the status of a reply that was fine as HTTP.
        const auto refused = errorOf<FleetError>([&] { FleetAPI::confirmedLiveSession(response); });
        ASSERT_TRUE(refused) << receipt.value("status").toString().toStdString();
        EXPECT_EQ(*refused, FleetError::http(200, "The server did not confirm delivery to the new session."));
        EXPECT_EQ(refused->errorDescription(), "fleet API 200: The server did not confirm delivery to the new session.");
    }
    // The receipt reads "delivered" this time, which leaves "ok" being false as the ground for
    // refusal.
    server().script("POST", "/api/home/assign-live",
                    SimResponse::json(QJsonObject{{"ok", false}, {"session", session},
                                                  {"receipt", QJsonObject{{"status", "delivered"}, {"clientEventId", "e"}}}}));
    const LiveTaskResponse notOk = start("claude");
    EXPECT_TRUE(errorOf<FleetError>([&] { FleetAPI::confirmedLiveSession(notOk); }));

    // Without a receipt the reply does not decode at all.
    server().script("POST", "/api/home/assign-live", SimResponse::json(QJsonObject{{"ok", true}, {"session", session}}));
    // The error comes out of start() itself, as an APIError, before there is a response to
    // confirm.
    const auto undecodable = errorOf<APIError>([&] { start("claude"); });
    ASSERT_TRUE(undecodable);
    EXPECT_EQ(undecodable->kind(), APIError::Case::decoding);
}

TEST_F(FleetLiveTaskTest, CLIsThatCannotStartALiveTaskSendNothing)
{
    for (const QString& cli : {QStringLiteral("openrouter"), QStringLiteral("opencode")}) {
        // The 400 is made by the helper, not by the server: the hit count after the loop stays at
        // 0.
        const auto refused = errorOf<FleetError>([&] { start(cli); });
        ASSERT_TRUE(refused) << cli.toStdString();
        EXPECT_EQ(*refused, FleetError::http(400, "This CLI cannot start a live follow-up session."));
    }
    EXPECT_EQ(server().hitCount("/api/home/assign-live"), 0);
}

TEST_F(FleetLiveTaskTest, ServerRefusalsPropagateAsClientErrors)
{
    // "codex" passes the helper's own check, so the request goes out and the server's 409 comes
    // back as an APIError instead of the FleetError used for local refusals.
    server().script("POST", "/api/home/assign-live", SimResponse::error(409, "Build box is disconnected."));
    const auto conflict = errorOf<APIError>([&] { start("codex"); });
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->kind(), APIError::Case::httpStatus);
    EXPECT_EQ(conflict->status(), 409);
}
