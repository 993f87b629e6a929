// The endpoints file: its strict shape, entries read anew at each lookup,
// hosts checked before any URL is built, and the listener's "/trigger".
#include "TolvaneMac/terminal/FleetTerminals.h"
#include "TolvaneMac/terminal/LocalSessionLaunchClient.h"

#include "RemoteTerminalsRig.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QUrlQuery>

namespace tolvane {
namespace {

using FleetTerminals::ConfigError;

class FleetTerminalsTest : public test::RemoteTerminalsRig {
protected:
    TerminalEndpoint lookup(const QString& machine)
    {
        return test::runTask(FleetTerminals::endpointAsync(MachineID(machine), FleetTerminals::configPath()));
    }
    std::optional<ConfigError> failure(const QString& machine)
    {
        try {
            lookup(machine);
        } catch (const ConfigError& e) {
            return e;
        }
        return std::nullopt;
    }
};

TEST_F(FleetTerminalsTest, ReadsOneMachineAndRejectsWrongShapes)
{
    EXPECT_EQ(lookup("studio"), (TerminalEndpoint{"127.0.0.1", int(ttyd->port()), kBasic}));

    const QString notObject = "fleet-terminals.json unreadable: not a JSON object";
    const QString missing = "no terminal endpoint for studio in fleet-terminals.json";
    struct Case {
        const char* name;
        QByteArray file;
        QString expected;
    };
    const QList<Case> cases{
        {"empty file", "", notObject},
        {"array", "[]", notObject},
        {"not JSON", "{\"studio\":", notObject},
        {"a version beside a good entry", R"({"version":1,"studio":{"host":"h","port":1,"basic":"b"}})", notObject},
        {"port as a string", R"({"studio":{"host":"h","port":"7681","basic":"b"}})", missing},
        {"port with a fraction", R"({"studio":{"host":"h","port":7681.5,"basic":"b"}})", missing},
        {"no basic", R"({"studio":{"host":"h","port":1}})", missing},
        {"other letter case", R"({"Studio":{"host":"h","port":1,"basic":"b"}})", missing},
    };
    for (const Case& c : cases) {
        writeFile("fleet-terminals.json", c.file);
        const std::optional<ConfigError> error = failure("studio");
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->errorDescription(), c.expected) << c.name;
    }

    // Extra members are ignored; an edit takes effect at the next lookup.
    writeFile("fleet-terminals.json", R"({"studio":{"host":"a.example","port":7681,"basic":"b","comment":"x"}})");
    EXPECT_EQ(lookup("studio").host, "a.example");
    writeFile("fleet-terminals.json", R"({"studio":{"host":"b.example","port":7681,"basic":"b"}})");
    EXPECT_EQ(lookup("studio").host, "b.example");

    QFile::remove(launchers.path() + "/fleet-terminals.json");
    const std::optional<ConfigError> gone = failure("studio");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->kind(), ConfigError::Case::unreadable);
    EXPECT_TRUE(gone->errorDescription().startsWith("fleet-terminals.json unreadable: ")) << gone->errorDescription().toStdString();
    EXPECT_GT(gone->errorDescription().size(), QString("fleet-terminals.json unreadable: ").size());
}

TEST(FleetTerminalsHosts, OnlyHostNamesAndAddressesMakeURLs)
{
    for (const char* good : {"studio.local", "10.0.0.7", "my_host-2", "::1", "[fe80::1]", "localhost"})
        EXPECT_TRUE(FleetTerminals::isValidHost(good)) << good;
    for (const char* bad : {"", "a/b", "user@host", "host?x", "host#x", "a b", "host:80", "evil.com/..", ".host",
                            "\thost", "a..b", "[nothost]"})
        EXPECT_FALSE(FleetTerminals::isValidHost(bad)) << bad;
    EXPECT_EQ(FleetTerminals::url("http", "10.0.0.7", 47291, "/live")->toString(), "http://10.0.0.7:47291/live");
    EXPECT_EQ(FleetTerminals::url("ws", "::1", 7681, "/ws")->toString(), "ws://[::1]:7681/ws");
    EXPECT_FALSE(FleetTerminals::url("http", "h", 0, "/"));
    EXPECT_FALSE(FleetTerminals::url("http", "h", 70000, "/"));
    EXPECT_FALSE(FleetTerminals::url("http", "a@b", 1, "/"));
}

TEST(LocalSessionLaunch, QueryOrderModelAndErrorTexts)
{
    const QUrl three = *LocalSessionLaunchClient::triggerURL("127.0.0.1", "resume", "codex", "a&b=c", std::nullopt);
    EXPECT_EQ(three.path(), "/trigger");
    EXPECT_EQ(three.query(QUrl::FullyEncoded), "action=resume&cli=codex&id=a%26b%3Dc");
    EXPECT_EQ(*LocalSessionLaunchClient::triggerURL("h", "new", "c", "i", QString()), *LocalSessionLaunchClient::triggerURL("h", "new", "c", "i", std::nullopt));
    EXPECT_TRUE(LocalSessionLaunchClient::triggerURL("h", "new", "c", "i", QString("gpt-5"))->query().endsWith("&model=gpt-5"));
    EXPECT_FALSE(LocalSessionLaunchClient::triggerURL("bad host", "new", "c", "i", std::nullopt));

    EXPECT_EQ(LocalSessionLaunchError::http(500, " \n\n").errorDescription(), "The Mac session listener returned HTTP 500.");
    EXPECT_EQ(LocalSessionLaunchError::http(500, "busy\n").errorDescription(), "The Mac session listener returned HTTP 500: busy");
    EXPECT_EQ(LocalSessionLaunchError::invalidURL().errorDescription(), "Could not build the local session-listener URL.");
    // A cut inside a character gives no body at all.
    const QByteArray long499 = QByteArray(499, 'a') + "é";
    EXPECT_EQ(LocalSessionLaunchClient::keptBody(long499), QString());
    EXPECT_EQ(LocalSessionLaunchClient::keptBody(QByteArray(600, 'b')).size(), 500);
}

TEST_F(FleetTerminalsTest, TriggerCarriesTheBearerAndA401ReadsTheTokenAgain)
{
    listener->setCreatesSessions(false);
    test::runTask(LocalSessionLaunchClient::launch("new", "codex", "s1", std::nullopt));
    ASSERT_EQ(listener->server().requestsTo("/trigger").size(), 1);
    const auto first = listener->server().requestsTo("/trigger").first();
    EXPECT_EQ(first.header("authorization"), QByteArray("Bearer ") + kListenerToken);
    EXPECT_EQ(first.rawPathAndQuery, "/trigger?action=new&cli=codex&id=s1");

    // The listener now wants another token: 401, then the next launch reads the file again.
    listener->setToken("listener-token-2");
    writeToken("listener-token-2");
    try {
        test::runTask(LocalSessionLaunchClient::launch("new", "codex", "s2", std::nullopt));
        FAIL() << "a refused token must fail";
    } catch (const LocalSessionLaunchError& e) {
        EXPECT_EQ(e.status(), 401);
        EXPECT_EQ(e.errorDescription(), "The Mac session listener returned HTTP 401: unauthorised");
        EXPECT_FALSE(e.errorDescription().contains("listener-token"));
    }
    test::runTask(LocalSessionLaunchClient::launch("new", "codex", "s3", std::nullopt));
    EXPECT_EQ(listener->server().requestsTo("/trigger").last().header("authorization"), "Bearer listener-token-2");
}

TEST_F(FleetTerminalsTest, ABadMacHostSendsNothing)
{
    writeEndpoints(QJsonObject{{"mac", QJsonObject{{"host", "127.0.0.1/evil"}, {"port", 1}, {"basic", "b"}}}});
    EXPECT_THROW(test::runTask(LocalSessionLaunchClient::launch("new", "codex", "s1", std::nullopt)), LocalSessionLaunchError);
    EXPECT_EQ(listener->server().hitCount("/trigger"), 0);
}

} // namespace
} // namespace tolvane
