// The endpoints file: its strict shape, entries read anew at each lookup,
// hosts checked before any URL is built, and the listener's "/trigger".
#include "TolvaneMac/terminal/FleetTerminals.h"
#include "TolvaneMac/terminal/LocalSessionLaunchClient.h"
#include "TolvaneMac/terminal/RemoteTerminalClient.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/auth/FleetError.h"

#include "RemoteTerminalsRig.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QUrlQuery>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {
namespace {

using FleetTerminals::ConfigError;

// Adds two ways to look up a machine in the endpoints file that the rig writes: one returns the
// endpoint, the other the error. Tests rewrite or spoil that file between lookups and then watch
// the simulated terminal server and session listener for requests, so a refusal is checked both by
// its text and by what was not sent.
class FleetTerminalsTest : public test::RemoteTerminalsRig {
protected:
    TerminalEndpoint lookup(const QString& machine)
    {
        return test::runTask(FleetTerminals::endpointAsync(MachineID(machine), FleetTerminals::configPath()));
    }
    // Turns the exception into a value so that table rows can compare it; nullopt means the lookup
    // succeeded. Another exception type is not caught and fails the test.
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

    // The first text rejects the whole file, the second only the entry of one machine.
    const QString notObject = "fleet-terminals.json unreadable: not a JSON object";
    const QString missing = "no terminal endpoint for studio in fleet-terminals.json";
    struct Case {
        const char* name;
        QByteArray file;
        QString expected;
    };
    // The fourth row is rejected as a whole because one top-level value is not an object, even
    // though the studio entry is good. A wrong or absent member inside an entry only makes that
    // machine missing. Machine names match by exact letter case.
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
    // The reason after the prefix is not fixed by the test; it only has to be there.
    EXPECT_GT(gone->errorDescription().size(), QString("fleet-terminals.json unreadable: ").size());
}

TEST(FleetTerminalsHosts, OnlyHostNamesAndAddressesMakeURLs)
{
    // An IPv6 address is accepted both bare and in brackets.
    for (const char* good : {"studio.local", "10.0.0.7", "my_host-2", "::1", "[fe80::1]", "localhost"})
        EXPECT_TRUE(FleetTerminals::isValidHost(good)) << good;
    // A port is passed separately, so "host:80" is no host although "::1" is. Brackets may hold an
    // address but not a name.
    for (const char* bad : {"", "a/b", "user@host", "host?x", "host#x", "a b", "host:80", "evil.com/..", ".host",
                            "\thost", "a..b", "[nothost]"})
        EXPECT_FALSE(FleetTerminals::isValidHost(bad)) << bad;
    EXPECT_EQ(FleetTerminals::url("http", "10.0.0.7", 47291, "/live")->toString(), "http://10.0.0.7:47291/live");
    // A bare IPv6 address gains brackets, without which its colons could not be told from the one
    // before the port.
    EXPECT_EQ(FleetTerminals::url("ws", "::1", 7681, "/ws")->toString(), "ws://[::1]:7681/ws");
    // Ports outside 1 to 65535 give no URL, and neither does a host that isValidHost refuses.
    EXPECT_FALSE(FleetTerminals::url("http", "h", 0, "/"));
    EXPECT_FALSE(FleetTerminals::url("http", "h", 70000, "/"));
    EXPECT_FALSE(FleetTerminals::url("http", "a@b", 1, "/"));
}

TEST(LocalSessionLaunch, QueryOrderModelAndErrorTexts)
{
    const QUrl three = *LocalSessionLaunchClient::triggerURL("127.0.0.1", "resume", "codex", "a&b=c", std::nullopt);
    EXPECT_EQ(three.path(), "/trigger");
    // The & and = inside the id are percent-encoded, so they stay part of its value and cannot
    // start another parameter.
    EXPECT_EQ(three.query(QUrl::FullyEncoded), "action=resume&cli=codex&id=a%26b%3Dc");
    // An empty model counts as no model, and the parameter is left out.
    EXPECT_EQ(*LocalSessionLaunchClient::triggerURL("h", "new", "c", "i", QString()), *LocalSessionLaunchClient::triggerURL("h", "new", "c", "i", std::nullopt));
    EXPECT_TRUE(LocalSessionLaunchClient::triggerURL("h", "new", "c", "i", QString("gpt-5"))->query().endsWith("&model=gpt-5"));
    EXPECT_FALSE(LocalSessionLaunchClient::triggerURL("bad host", "new", "c", "i", std::nullopt));

    // A body of nothing but white space is dropped along with the colon. The next line shows that
    // a trailing newline is trimmed too.
    EXPECT_EQ(LocalSessionLaunchError::http(500, " \n\n").errorDescription(), "The Mac session listener returned HTTP 500.");
    EXPECT_EQ(LocalSessionLaunchError::http(500, "busy\n").errorDescription(), "The Mac session listener returned HTTP 500: busy");
    EXPECT_EQ(LocalSessionLaunchError::invalidURL().errorDescription(), "Could not build the local session-listener URL.");
    // A cut inside a character gives no body at all.
    const QByteArray long499 = QByteArray(499, 'a') + "é";
    // In UTF-8 the é takes two bytes, which makes 501. A cut at 500 would keep half of it, so the
    // result is empty, while the 600 single-byte letters below are simply cut to 500.
    EXPECT_EQ(LocalSessionLaunchClient::keptBody(long499), QString());
    EXPECT_EQ(LocalSessionLaunchClient::keptBody(QByteArray(600, 'b')).size(), 500);
}

TEST_F(FleetTerminalsTest, TriggerCarriesTheBearerAndA401ReadsTheTokenAgain)
{
    listener->setCreatesSessions(false);
    test::runTask(LocalSessionLaunchClient::launch("new", "codex", "s1", std::nullopt));
    // Stops the test here if nothing arrived, since first() on an empty list is not allowed.
    ASSERT_EQ(listener->server().requestsTo("/trigger").size(), 1);
    const auto first = listener->server().requestsTo("/trigger").first();
    EXPECT_EQ(first.header("authorization"), QByteArray("Bearer ") + kListenerToken);
    EXPECT_EQ(first.rawPathAndQuery, "/trigger?action=new&cli=codex&id=s1");

    // The listener now wants another token: 401, then the next launch reads the file again.
    listener->setToken("listener-token-2");
    // The file already holds the new token, yet the next launch is refused: the client still uses
    // the one it read for the first launch.
    writeToken("listener-token-2");
    try {
        test::runTask(LocalSessionLaunchClient::launch("new", "codex", "s2", std::nullopt));
        // Reached only when launch does not throw. FAIL records the failure and returns from the
        // test.
        FAIL() << "a refused token must fail";
    } catch (const LocalSessionLaunchError& e) {
        EXPECT_EQ(e.status(), 401);
        EXPECT_EQ(e.errorDescription(), "The Mac session listener returned HTTP 401: unauthorised");
        EXPECT_FALSE(e.errorDescription().contains("listener-token"));
    }
    test::runTask(LocalSessionLaunchClient::launch("new", "codex", "s3", std::nullopt));
    // Nothing was reset between the two launches, so the 401 itself made the client drop its kept
    // token and read the file again.
    EXPECT_EQ(listener->server().requestsTo("/trigger").last().header("authorization"), "Bearer listener-token-2");
}

TEST_F(FleetTerminalsTest, ABadMacHostSendsNothing)
{
    // The launch takes its host from the "mac" entry. The slash makes that host invalid, so the
    // launch fails before a URL exists.
    writeEndpoints(QJsonObject{{"mac", QJsonObject{{"host", "127.0.0.1/evil"}, {"port", 1}, {"basic", "b"}}}});
    EXPECT_THROW(test::runTask(LocalSessionLaunchClient::launch("new", "codex", "s1", std::nullopt)), LocalSessionLaunchError);
    EXPECT_EQ(listener->server().hitCount("/trigger"), 0);
}

// An endpoints or token file that someone else could have written or swapped
// decides nothing: the lookup and the token read are refused with a notice
// naming the file, and no credential leaves for the host the file names.
TEST_F(FleetTerminalsTest, FilesOthersCouldWriteAreRefusedAndNoCredentialLeaves)
{
    // chmod and chown take byte strings, so the path is converted to the file system's encoding.
    const auto native = [](const QString& path) { return QFile::encodeName(path); };
    const QString folder = launchers.path();
    // The good state: private files, a private folder, no leftovers.
    const auto restore = [&] {
        ::chmod(native(folder).constData(), 0700);
        for (const char* name : {"fleet-terminals.json", "trigger-token.txt"}) {
            const QString path = folder + "/" + name;
            // Undoes the row that puts a folder in place of the file, which QFile::remove cannot
            // delete.
            QDir(path).removeRecursively();
            QFile::remove(path);
            // The link row leaves the original file under this name, and a leftover would make its
            // next rename fail.
            QFile::remove(path + ".real");
        }
        writeToken(kListenerToken);
        writeEndpoints(QJsonObject{
            {"mac", QJsonObject{{"host", "127.0.0.1"}, {"port", 1}, {"basic", kBasic}}},
            {"studio", QJsonObject{{"host", "127.0.0.1"}, {"port", int(ttyd->port())}, {"basic", kBasic}}},
        });
        // Must come with the new files: a token kept in memory would let the next read succeed
        // without looking at the spoiled file.
        FleetAPI::forgetListenerToken();
    };
    struct Case {
        const char* name;
        // Receives the path of the file to spoil, so the same rows serve the endpoints file and
        // the token file. The folder row ignores it and changes the shared folder.
        std::function<void(const QString& path)> spoil;
        QString reason;
    };
    // Builds a spoiling function for one set of permission bits. The bits are captured by value
    // because the returned function outlives this call.
    const auto mode = [&](mode_t bits) { return [&, bits](const QString& path) { ::chmod(native(path).constData(), bits); }; };
    QList<Case> cases{
        {"group-writable", mode(0620), "it is writable by group or others"},
        {"world-writable", mode(0606), "it is writable by group or others"},
        {"a symbolic link to a private file",
         [](const QString& path) {
             // The real file stays private under its new name, so the link itself is the reason
             // for the refusal.
             QFile::rename(path, path + ".real");
             QFile::link(path + ".real", path);
         },
         "it is a symbolic link"},
        {"a folder",
         [](const QString& path) {
             QFile::remove(path);
             QDir().mkdir(path);
         },
         "it is not a regular file"},
        {"in a folder others can write", [&](const QString&) { ::chmod(native(folder).constData(), 0777); },
         "its folder is writable by group or others"},
    };
    // Only root can give a file away.
    if (::geteuid() == 0)
        cases.append({"owned by another user", [&](const QString& path) { ASSERT_EQ(::chown(native(path).constData(), 65534, 65534), 0); },
                      "it is not owned by you"});

    ManualClock clock;
    for (const Case& c : cases) {
        // The endpoints file: no lookup, no terminal token request, no trigger.
        restore();
        const QString endpoints = folder + "/fleet-terminals.json";
        // Spoiling comes after restore(), which would otherwise write a good file over it.
        c.spoil(endpoints);
        const QString endpointsNotice = "Refused " + endpoints + ": " + c.reason + ".";
        const std::optional<ConfigError> error = failure("studio");
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->kind(), ConfigError::Case::untrusted) << c.name;
        EXPECT_EQ(error->errorDescription(), endpointsNotice) << c.name;
        RemoteTerminalClient client(RemoteTarget{MachineID("studio"), CLIKind("codex"), "s1", "Importer"}, &clock);
        client.connect(80, 24);
        // connect() reports its failure through the status later, so the test waits for it. The
        // label then carries the same notice as the lookup.
        ASSERT_TRUE(test::waitUntil([&] { return client.status().kind == RemoteTerminalClient::Status::Kind::failed; })) << c.name;
        EXPECT_EQ(client.status().label(), "Disconnected: " + endpointsNotice) << c.name;
        // (A folder others can write refuses the token file in it first.)
        EXPECT_ANY_THROW(test::runTask(LocalSessionLaunchClient::launch("new", "codex", "s1", std::nullopt))) << c.name;

        // The token file: refused, never sent.
        restore();
        const QString token = folder + "/trigger-token.txt";
        c.spoil(token);
        try {
            FleetAPI::localListenerToken();
            // Unlike FAIL, this does not return, so the launch check and the remaining rows still
            // run.
            ADD_FAILURE() << c.name << ": the token was read";
        } catch (const FleetError& e) {
            EXPECT_EQ(e.kind(), FleetError::Case::untrustedFile) << c.name;
            EXPECT_EQ(e.errorDescription(), "Refused " + token + ": " + c.reason + ".") << c.name;
        }
        // The endpoints file is good this time, so the error comes from the token read and has its
        // type.
        EXPECT_THROW(test::runTask(LocalSessionLaunchClient::launch("new", "codex", "s1", std::nullopt)), FleetError) << c.name;
    }
    // Counted over all rows at once. The studio entry points at the running ttyd server, so a
    // token request from one of them would show here.
    EXPECT_EQ(ttyd->server().hitCount("/token"), 0);
    EXPECT_EQ(listener->server().hitCount("/trigger"), 0);

    // Readable by others is fine (only writing matters), and the good state works again.
    restore();
    ::chmod(native(folder + "/fleet-terminals.json").constData(), 0644);
    ::chmod(native(folder).constData(), 0755);
    // Modes 0644 and 0755 give group and others no write bit, so the lookup succeeds.
    EXPECT_EQ(lookup("studio").port, int(ttyd->port()));
    listener->setCreatesSessions(false);
    test::runTask(LocalSessionLaunchClient::launch("new", "codex", "s1", std::nullopt));
    // The total is one, so this launch is the first to reach the listener and the earlier refusals
    // do not linger.
    EXPECT_EQ(listener->server().hitCount("/trigger"), 1);
}

} // namespace
} // namespace tolvane
