#include "TolvaneKit/networking/machines/MachineConnectionService.h"
#include "TolvaneKit/networking/machines/MachineReconnectService.h"

#include "MachineClientTest.h"
#include "support/RunTask.h"

using namespace tolvane;
using homesim::SimResponse;

namespace {

// Wraps both services so that a test passes just the key and the flag; a new client is made for
// each call.
class MachineConnectionTest : public test::MachineClientTest {
protected:
    // The flag says "connected", while the state that comes back says "disconnected", so the two
    // are opposites after a success.
    MachineConnectionState setConnected(bool connected, const QString& key)
    {
        return test::runTask(
            MachineConnectionService::setConnected(connected, key, client()));
    }
    MachineReconnectResult reconnect(const QString& key, bool check)
    {
        return test::runTask(
            MachineReconnectService::reconnect(key, check, client()));
    }

    // Runs the call and gives back the APIError it throws. An exception of another type passes
    // through. When nothing is thrown the test is marked as failed but goes on, and the
    // placeholder returned at the end keeps the caller's next lines valid.
    template <class F> APIError failure(F call)
    {
        try {
            call();
        } catch (const APIError& e) {
            return e;
        }
        ADD_FAILURE() << "no APIError";
        return APIError::badURL({});
    }
};

} // namespace

TEST_F(MachineConnectionTest, DisconnectSendsTheBodyAndGivesTheNewState)
{
    server().routeJson("POST", "/api/home/machines/k1/connection",
                       QJsonObject{{"ok", true}, {"machine", QJsonObject{{"key", "k1"}, {"disconnected", true}}}});
    // The answer has no "disconnectedAt", which gives an empty time. The second half sends an
    // explicit null and expects the same.
    EXPECT_EQ(setConnected(false, "k1"), (MachineConnectionState{"k1", true, std::nullopt}));
    const auto requests = server().requestsTo("/api/home/machines/k1/connection");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    // Compared as raw bytes, so spacing or an extra field would fail here.
    EXPECT_EQ(requests[0].body, R"({"connected":false})");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");

    server().routeJson("POST", "/api/home/machines/server/connection",
                       QJsonObject{{"ok", true},
                                   {"machine", QJsonObject{{"key", "server"}, {"disconnected", false}, {"disconnectedAt", QJsonValue::Null}}}});
    EXPECT_EQ(setConnected(true, "server"), (MachineConnectionState{"server", false, std::nullopt}));
    EXPECT_EQ(server().requestsTo("/api/home/machines/server/connection").first().body, R"({"connected":true})");
}

// A slash inside a key must not split the path: "a/b" has to travel as "a%2Fb", or the server
// would see two segments.
TEST_F(MachineConnectionTest, KeysAreEscapedAsOnePathSegment)
{
    // The stand-in server matches decoded paths; the raw request line shows the escaping.
    const QJsonObject changed{{"ok", true}, {"machine", QJsonObject{{"key", "x"}, {"disconnected", false}}}};
    server().routeJson("POST", "/api/home/machines/my box/connection", changed);
    server().routeJson("POST", "/api/home/machines/a/b/connection", changed);
    server().routeJson("POST", "/api/home/machines/a/b/reconnect", QJsonObject{{"ok", true}});
    for (const auto& [key, path] : QList<QPair<QString, QString>>{{"my box", "/api/home/machines/my%20box/connection"},
                                                                   {"a/b", "/api/home/machines/a%2Fb/connection"}}) {
        // Clears the earlier round, so that the first request is the one just made.
        server().clearRequests();
        setConnected(true, key);
        ASSERT_EQ(server().requests().size(), 1);
        EXPECT_EQ(server().requests().first().rawPathAndQuery, path);
    }
    server().clearRequests();
    reconnect("a/b", false);
    EXPECT_EQ(server().requests().first().rawPathAndQuery, "/api/home/machines/a%2Fb/reconnect");
}

// Four answers to the same call, each scripted right before it. They give three kinds of error:
// transport for a refusal, decoding for an incomplete answer and httpStatus for an error status.
TEST_F(MachineConnectionTest, AnswersThatAreNotAChangeFail)
{
    const QString path = "/api/home/machines/k1/connection";
    // "ok" alone is not enough: without a machine the change counts as not made, and the default
    // text is used.
    server().script("POST", path, SimResponse::json(QJsonObject{{"ok", true}}));
    APIError e = failure([&] { setConnected(false, "k1"); });
    EXPECT_EQ(e.kind(), APIError::Case::transport);
    EXPECT_EQ(e.errorDescription(), "Network error: Could not update machine connection.");

    // "ok": false wins over a complete machine object, and the server's own text replaces the
    // default one.
    server().script("POST", path,
                    SimResponse::json(QJsonObject{{"ok", false},
                                                  {"machine", QJsonObject{{"key", "k1"}, {"disconnected", true}}},
                                                  {"error", "The machine is busy."}}));
    EXPECT_EQ(failure([&] { setConnected(false, "k1"); }).errorDescription(), "Network error: The machine is busy.");

    // The machine is there but lacks "disconnected", so the answer cannot be decoded; the error's
    // text is the path that was asked.
    server().script("POST", path, SimResponse::json(QJsonObject{{"ok", true}, {"machine", QJsonObject{{"key", "k1"}}}}));
    e = failure([&] { setConnected(false, "k1"); });
    EXPECT_EQ(e.kind(), APIError::Case::decoding);
    EXPECT_EQ(e.text(), path);

    // The status and the server's text are both kept, and the description has no "Network error: "
    // before it.
    server().script("POST", path, SimResponse::error(409, "Machine is being removed."));
    e = failure([&] { setConnected(false, "k1"); });
    EXPECT_EQ(e.kind(), APIError::Case::httpStatus);
    EXPECT_EQ(e.status(), 409);
    EXPECT_EQ(e.errorDescription(), "Machine is being removed.");
}

TEST_F(MachineConnectionTest, ReconnectSendsCheckOnlyWhenAsked)
{
    const QString path = "/api/home/machines/k1/reconnect";
    server().routeJson("POST", path, QJsonObject{{"ok", true}, {"state", "restarting"}});
    EXPECT_EQ(reconnect("k1", false), (MachineReconnectResult{true, "restarting", std::nullopt, std::nullopt}));
    EXPECT_EQ(reconnect("k1", true).state, "restarting");
    const auto requests = server().requestsTo(path);
    ASSERT_EQ(requests.size(), 2);
    // Without a check the field is left out, not sent as false.
    EXPECT_EQ(requests[0].body, "{}");
    EXPECT_EQ(requests[1].body, R"({"check":true})");
    EXPECT_EQ(requests[1].header("Content-Type"), "application/json");
}

// A reconnect counts as run only when "ok" is true, whatever the state says.
TEST_F(MachineConnectionTest, ReconnectFailsWhenTheServerDidNotRunIt)
{
    const QString path = "/api/home/machines/k1/reconnect";
    server().script("POST", path, SimResponse::json(QJsonObject{{"ok", false}}));
    EXPECT_EQ(failure([&] { reconnect("k1", false); }).errorDescription(), "Network error: Reconnect could not run.");
    // Even the state "online" does not rescue an answer whose "ok" is false.
    server().script("POST", path,
                    SimResponse::json(QJsonObject{{"ok", false}, {"state", "online"}, {"error", "No route to machine."}}));
    EXPECT_EQ(failure([&] { reconnect("k1", false); }).errorDescription(), "Network error: No route to machine.");
    // A missing "ok" is not read as false: it is a decoding error, not a refusal.
    server().script("POST", path, SimResponse::json(QJsonObject{{"state", "online"}}));
    EXPECT_EQ(failure([&] { reconnect("k1", true); }).kind(), APIError::Case::decoding);
    // A state other than "online" is no failure.
    server().script("POST", path, SimResponse::json(QJsonObject{{"ok", true}, {"state", "offline"}, {"reason", "Asleep."}}));
    EXPECT_EQ(reconnect("k1", true), (MachineReconnectResult{true, "offline", "Asleep.", std::nullopt}));
}
