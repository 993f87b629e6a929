// The desktop's own calls (CLI settings, trigger, CLI update, agent runs,
// OpenCode, catalogue refresh) against the stand-in server: exact bodies,
// answers of the wrong shape, and 2xx answers that carry a refusal.
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/TolvaneIconMap.h"
#include "TolvaneKit/networking/ServerConfig.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/platform/KeychainBacking.h"
#include "TolvaneKit/platform/KeychainMemoryBacking.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/auth/FleetError.h"
#include "TolvaneMac/services/FleetServices.h"
#include "homesim/demo/DesktopServicesDemo.h"

#include "tests/TolvaneMac/auth/FleetSignedInTest.h"
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace tolvane;
using FleetAPI::AgentRunResult;
using FleetAPI::CLISettingKey;
using FleetAPI::CLISettings;
using FleetAPI::CLISettingsMap;
using FleetAPI::FleetMachine;
using homesim::SimRequest;
using homesim::SimResponse;

namespace {

// Parses a literal into an object. QJsonDocument reports no error here: text that does not parse,
// or whose top level is not an object, gives an empty QJsonObject. A typing slip in an expected
// body therefore turns up as a comparison with {}.
QJsonObject obj(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Signs in behind a cookie before each test and installs the demo routes. A test then overrides
// single routes with script(), makes the call through runTask, and checks both the decoded result
// and the request the server recorded. The catalogue and the hosted provider live outside the
// fixture, in state shared by the whole process, so the fixture saves and restores them around
// each test.
class FleetServicesTest : public test::FleetSignedInTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the sign-in below is inherited from it.
        FleetSignedInTest::SetUp();
        signInBehindCookie("services-cookie", [](homesim::HomeServer& server, const auto& signedIn) {
            homesim::installDesktopServicesDemo(server, signedIn);
        });
        // Taken before the test body runs. Tests also compare against this copy: a refused refresh
        // must leave exactly this catalogue in the store, and the first conditional request must
        // carry the tag of its revision.
        m_catalog = HarnessCatalogStore::shared().catalog();
        m_provider = TolvaneIconMap::hostedProvider();
    }
    void TearDown() override
    {
        // Without this, a later test in the same process would start with the "homesim-demo-1"
        // catalogue or with the list cut down for the agent CLIs.
        HarnessCatalogStore::shared().publish(m_catalog);
        TolvaneIconMap::setHostedProvider(m_provider);
        FleetSignedInTest::TearDown();
    }

    // Reads the newest request to the path, whatever its method, so it has to be called before
    // another call to the same path, such as a getSettings() after a save. With no request, or a
    // body that is not an object, it gives an empty object, and a comparison with a filled body
    // fails instead of crashing.
    QJsonObject lastBody(const QString& path) const
    {
        const QList<SimRequest> sent = const_cast<FleetServicesTest*>(this)->server().requestsTo(path);
        return sent.isEmpty() ? QJsonObject() : sent.last().json().toObject();
    }

    // Runs f and hands back a copy of the E it threw, or nullopt when f returned normally. An
    // exception of another type is not caught and fails the test, so naming E also checks which
    // kind of error came out. E has to be written at the call, F is deduced. It relies on runTask
    // letting a task's exception through.
    template <class E, class F> static std::optional<E> errorOf(F&& f)
    {
        try {
            f();
        } catch (const E& e) {
            return e;
        }
        return std::nullopt;
    }

    // State from before the test, put back in TearDown.
    HarnessCatalog m_catalog;
    QString m_provider;
};

// ---- CLI settings ----------------------------------------------------------

TEST_F(FleetServicesTest, SettingsReadTheDemoDocumentAndASavedMacOverride)
{
    const CLISettings first = test::runTask(FleetAPI::getSettings());
    EXPECT_EQ(first.settings.value("claude"), "--model sonnet");
    EXPECT_TRUE(first.importPreexisting);
    // If the member is an empty optional, it equals no value, so this checks presence as well as
    // content.
    EXPECT_EQ(first.reopenWindowDays, ReopenWindow::days7);
    EXPECT_TRUE(first.platforms.isEmpty());
    // The lookup takes the path without its query, while rawPathAndQuery keeps it. That is how the
    // platform=mac item is shown to have been sent.
    EXPECT_EQ(server().requestsTo("/api/cli-settings").last().rawPathAndQuery, "/api/cli-settings?platform=mac");

    // Only the arguments are given. The override read back has "--mac-only" for claude and an
    // empty resume map, not a missing one.
    test::runTask(FleetAPI::putPlatformOverride(CLISettingsMap{{"claude", "--mac-only"}}, std::nullopt));
    const CLISettings second = test::runTask(FleetAPI::getSettings());
    ASSERT_TRUE(second.platforms.contains("mac"));
    EXPECT_EQ(second.platforms.value("mac").args, (CLISettingsMap{{"claude", "--mac-only"}}));
    EXPECT_EQ(second.platforms.value("mac").resumeArgs, CLISettingsMap());

    // No arguments means "remove the override": the body carries a null platformSettings, and the
    // resume map given beside it is dropped. The next read then has no platforms at all.
    test::runTask(FleetAPI::putPlatformOverride(std::nullopt, CLISettingsMap{{"claude", "ignored"}}));
    EXPECT_EQ(lastBody("/api/cli-settings"), obj(R"({"platform":"mac","platformSettings":null})"));
    EXPECT_TRUE(test::runTask(FleetAPI::getSettings()).platforms.isEmpty());
}

// Sets the line between members that may be absent and members that must be there with the right
// type.
TEST_F(FleetServicesTest, SettingsDecodeMinimalAnswersAndRefuseWrongShapes)
{
    server().script("GET", "/api/cli-settings",
                    SimResponse::json(obj(R"({"settings":{},"resumeArgs":{},"importPreexisting":false,"platforms":{}})")));
    const CLISettings minimal = test::runTask(FleetAPI::getSettings());
    // None of these members is in the answer above. Their absence must not fail the decode; they
    // come back unset.
    EXPECT_FALSE(minimal.models);
    EXPECT_FALSE(minimal.reconnectOnRestart);
    EXPECT_FALSE(minimal.reopenWindowDays);
    EXPECT_FALSE(minimal.cliAutoUpdate);
    EXPECT_FALSE(minimal.dozozaziviz);

    // Each answer departs from the accepted minimal one in a single place, so a refusal can be put
    // down to that place. The last shows that a number inside the override's resumeArgs is
    // refused, although a number directly among the override's own members is only skipped, as the
    // next test checks.
    const char* refused[] = {
        R"({"settings":{},"resumeArgs":{},"importPreexisting":false})",                              // no platforms
        R"({"settings":{"claude":3},"resumeArgs":{},"importPreexisting":false,"platforms":{}})",    // number in settings
        R"({"settings":{},"resumeArgs":{},"importPreexisting":"yes","platforms":{}})",              // wrong type
        R"({"settings":{},"resumeArgs":{},"importPreexisting":false,"platforms":{"mac":"x"}})",    // override not an object
        R"({"settings":{},"resumeArgs":{},"importPreexisting":false,"platforms":{"mac":{"resumeArgs":{"a":1}}}})",
    };
    for (const char* answer : refused) {
        server().script("GET", "/api/cli-settings", SimResponse::json(obj(answer)));
        EXPECT_TRUE(errorOf<JsonError>([] { test::runTask(FleetAPI::getSettings()); })) << answer;
    }
    // Text that is no JSON at all ends in the same JsonError as JSON of the wrong shape, so a
    // caller has one type to catch for both.
    server().script("GET", "/api/cli-settings", SimResponse::text("<html>not json</html>"));
    EXPECT_TRUE(errorOf<JsonError>([] { test::runTask(FleetAPI::getSettings()); }));
}

// The mac override mixes CLI arguments and resumeArgs in one object. Decoding splits them:
// "claude" goes to args, resumeArgs becomes its own map, and "codex":5 is left out because it is
// not text.
TEST_F(FleetServicesTest, MacOverrideKeepsTextMembersAndReopenWindowReadsLoosely)
{
    server().script("GET", "/api/cli-settings", SimResponse::json(obj(R"({"settings":{},"resumeArgs":{},"importPreexisting":true,
        "reopenWindowDays":"30","platforms":{"mac":{"claude":"--fast","codex":5,"resumeArgs":{"claude":"-c"}}}})")));
    const CLISettings s = test::runTask(FleetAPI::getSettings());
    EXPECT_EQ(s.platforms.value("mac").args, (CLISettingsMap{{"claude", "--fast"}}));
    EXPECT_EQ(s.platforms.value("mac").resumeArgs, (CLISettingsMap{{"claude", "-c"}}));
    // The answer has the text "30", not the number, and still reads as 30 days.
    EXPECT_EQ(s.reopenWindowDays, ReopenWindow::days30);

    // The number 30 is taken as it is, 14 is not an offered window and falls back to 7 days, and
    // "none" is the wire word for off.
    const std::pair<const char*, ReopenWindow> cases[] = {{"30", ReopenWindow::days30}, {"14", ReopenWindow::days7},
                                                          {"\"all\"", ReopenWindow::all}, {"\"none\"", ReopenWindow::off}};
    for (const auto& [value, expected] : cases) {
        // The value is spliced in as raw JSON, so 30 stays a number while the text cases bring
        // their own quotes. For the third case the body ends in "reopenWindowDays":"all"}.
        const QByteArray body = QByteArray(R"({"settings":{},"resumeArgs":{},"importPreexisting":true,"platforms":{},"reopenWindowDays":)") +
                                value + "}";
        server().script("GET", "/api/cli-settings", SimResponse::text(body, 200, "application/json"));
        EXPECT_EQ(test::runTask(FleetAPI::getSettings()).reopenWindowDays, expected) << value;
    }
}

// Arguments are written at the top level of the body, next to members such as importPreexisting. A
// CLI key with the name of a member would therefore collide with it, and the member has to win.
TEST_F(FleetServicesTest, SaveSendsTheFlatBodyAndNeverLetsArgsOverwriteAMember)
{
    FleetAPI::PutSettings save;
    save.args = {{"claude", "--model opus"}};
    save.resumeArgs = {{"claude", "--continue"}};
    save.importPreexisting = true;
    // An explicit false is sent as false. Members not set here, such as models and cliAutoUpdate,
    // do not appear in the body at all.
    save.reconnectOnRestart = false;
    save.reopenWindowDays = ReopenWindow::off;
    test::runTask(FleetAPI::putSettings(save));
    // QJsonObject equality ignores the order of keys but not an extra key, so this also proves
    // that nothing unset was sent.
    EXPECT_EQ(lastBody("/api/cli-settings"), obj(R"({"importPreexisting":true,"reconnectOnRestart":false,
        "resumeArgs":{"claude":"--continue"},"claude":"--model opus","reopenWindowDays":"none"})"));
    // The demo server sorts the flat body back: only "claude" returns under settings, not the
    // other members that stood beside it.
    EXPECT_EQ(test::runTask(FleetAPI::getSettings()).settings, (CLISettingsMap{{"claude", "--model opus"}}));

    // Two colliding keys. The body below must keep the member true, not the text "false", and the
    // models map, not the text "x".
    save.args.insert("importPreexisting", "false");
    save.args.insert("models", "x");
    save.models = CLISettingsMap{{"claude", "opus"}};
    // A window in days goes out as the number 30, whereas off went out above as the text "none".
    save.reopenWindowDays = ReopenWindow::days30;
    save.cliAutoUpdate = CliAutoUpdate{true, 6};
    save.dozozaziviz = obj(R"({"enabled":true,"intervalMin":15})");
    Log::Capture log;
    test::runTask(FleetAPI::putSettings(save));
    EXPECT_EQ(lastBody("/api/cli-settings"), obj(R"({"importPreexisting":true,"reconnectOnRestart":false,
        "resumeArgs":{"claude":"--continue"},"models":{"claude":"opus"},"claude":"--model opus","reopenWindowDays":30,
        "cliAutoUpdate":{"enabled":true,"hour":6},"dozozaziviz":{"enabled":true,"intervalMin":15}})"));
    // Both dropped keys are named in one line, not in a line each.
    ASSERT_EQ(log.lines().size(), 1) << log.lines().join("\n").toStdString();
    EXPECT_TRUE(log.contains("importPreexisting"));
    EXPECT_TRUE(log.contains("models"));
}

// An override that has arguments always carries resumeArgs here, empty when none were given.
// Compare the null platformSettings sent when the arguments themselves are not given.
TEST_F(FleetServicesTest, OverrideWithArgsAndNoResumeArgsSendsAnEmptyResumeObject)
{
    test::runTask(FleetAPI::putPlatformOverride(CLISettingsMap{{"codex", "--full-auto"}}, std::nullopt));
    EXPECT_EQ(lastBody("/api/cli-settings"),
              obj(R"({"platform":"mac","platformSettings":{"codex":"--full-auto","resumeArgs":{}}})"));
}

TEST_F(FleetServicesTest, KnownKeysFollowThePickableCatalogue)
{
    // The result has its own order, not that of the argument: codex, claude and not-a-cli go in,
    // claude and codex come out. The unknown name is dropped without an error.
    const QList<CLISettingKey> keys = CLISettingKey::known({"codex", "claude", "not-a-cli"});
    QStringList raw;
    for (const CLISettingKey& k : keys) raw.append(k.rawValue);
    EXPECT_EQ(raw, (QStringList{"claude", "codex"}));
    EXPECT_TRUE(CLISettingKey::known({}).isEmpty());
}

// ---- Trigger -----------------------------------------------------------------

TEST_F(FleetServicesTest, TriggerSendsOnlyGivenKeysAndReadsItsAnswer)
{
    // An accepted trigger without a message gives the fixed text "launched"; the next answer shows
    // the server's own message taking its place.
    server().script("POST", "/api/home/trigger", SimResponse::json(obj(R"({"ok":true})")));
    EXPECT_EQ(test::runTask(FleetAPI::trigger(FleetMachine{"workstation"}, "new", "claude", std::nullopt, std::nullopt, std::nullopt)),
              "launched");
    // Options that are not given are absent from the body, not sent as null.
    EXPECT_EQ(lastBody("/api/home/trigger"), obj(R"({"machine":"workstation","action":"new","cli":"claude"})"));

    server().script("POST", "/api/home/trigger", SimResponse::json(obj(R"({"ok":true,"message":"Started claude"})")));
    EXPECT_EQ(test::runTask(FleetAPI::trigger(FleetMachine::server(), "new", "claude", QString("/srv"), QString("opus"), QString("high"))),
              "Started claude");
    EXPECT_EQ(lastBody("/api/home/trigger"),
              obj(R"({"machine":"server","action":"new","cli":"claude","dir":"/srv","model":"opus","effort":"high"})"));

    // A refusal inside a 2xx answer is thrown as a FleetError that keeps the real status, 200.
    // With no error text in the answer, the body falls back to "trigger failed".
    server().script("POST", "/api/home/trigger", SimResponse::json(obj(R"({"ok":false})")));
    const auto refused = errorOf<FleetError>(
        [] { test::runTask(FleetAPI::trigger(FleetMachine::server(), "new", "claude", std::nullopt, std::nullopt, std::nullopt)); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, FleetError::http(200, "trigger failed"));

    server().script("POST", "/api/home/trigger", SimResponse::json(obj(R"({"ok":false,"error":"Machine asleep"})")));
    EXPECT_EQ(errorOf<FleetError>([] {
                  test::runTask(FleetAPI::trigger(FleetMachine::server(), "new", "claude", std::nullopt, std::nullopt, std::nullopt));
              })->body(),
              "Machine asleep");

    // An answer without "ok" is not read as a refusal. It is a wrong shape and gives a JsonError,
    // even though a message is there.
    server().script("POST", "/api/home/trigger", SimResponse::json(obj(R"({"message":"no ok"})")));
    EXPECT_TRUE(errorOf<JsonError>(
        [] { test::runTask(FleetAPI::trigger(FleetMachine::server(), "new", "claude", std::nullopt, std::nullopt, std::nullopt)); }));

    EXPECT_EQ(FleetMachine{"a"}, FleetMachine{"a"});
    // Equal machines must hash alike, or a QHash or QSet keyed by machine would not find them
    // again.
    EXPECT_EQ(qHash(FleetMachine{"a"}), qHash(FleetMachine{"a"}));
}

// ---- CLI update ------------------------------------------------------------

TEST_F(FleetServicesTest, UpdateStartsWithAnEmptyBodyAndEndsAfterAFewPolls)
{
    const CLIUpdateOperation started = test::runTask(FleetAPI::startCLIUpdate());
    const SimRequest sent = server().requestsTo("/api/home/update").last();
    // The body is an empty JSON object, not zero bytes, and it is labelled as JSON.
    EXPECT_EQ(sent.body, "{}");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_TRUE(started.isRunning());
    // The start answer and the next three reads report a running update; the fourth read is the
    // finished one. The demo's update ends with failures, so finished and failed are both true at
    // the end.
    for (int read = 1; read <= 3; ++read) EXPECT_TRUE(test::runTask(FleetAPI::cliUpdateStatus(started.id)).isRunning()) << read;
    const CLIUpdateOperation done = test::runTask(FleetAPI::cliUpdateStatus(started.id));
    EXPECT_FALSE(done.isRunning());
    EXPECT_TRUE(done.hasFailures());
    EXPECT_EQ(done.id, started.id);
}

TEST_F(FleetServicesTest, UpdateStatusEscapesTheIdAndIgnoresOk)
{
    // Letters, digits and "-", "_", ".", "~" are unreserved in a URI and stay as they are. A space
    // becomes %20, not "+".
    EXPECT_EQ(FleetAPI::cliUpdateStatusPath("op-1_a.b~"), "/api/home/update?id=op-1_a.b~");
    EXPECT_EQ(FleetAPI::cliUpdateStatusPath("a b"), "/api/home/update?id=a%20b");
    // Kept as they are, "&" and "=" would add query items of their own.
    EXPECT_EQ(FleetAPI::cliUpdateStatusPath("a&admin=1"), "/api/home/update?id=a%26admin%3D1");

    // The outer ok is false, yet the operation is still decoded. Its own state decides the
    // outcome: complete_with_errors counts as having failures.
    server().script("GET", "/api/home/update", SimResponse::json(obj(R"({"ok":false,"operation":{"id":"a&b","state":"complete_with_errors",
        "startedAt":"2026-12-17T09:00:00Z","machines":[]}})")));
    const CLIUpdateOperation op = test::runTask(FleetAPI::cliUpdateStatus("a&b"));
    EXPECT_TRUE(op.hasFailures());
    const SimRequest sent = server().requestsTo("/api/home/update").last();
    // On the wire the id is a%26b, and the server decodes it to a&b as one query item. Both ends
    // are checked, so escaping twice would show up too.
    EXPECT_EQ(sent.rawPathAndQuery, "/api/home/update?id=a%26b");
    EXPECT_EQ(sent.queryValue("id"), "a&b");

    // Here ok is true but there is no operation to read, so the answer is refused as a wrong
    // shape.
    server().script("GET", "/api/home/update", SimResponse::json(obj(R"({"ok":true})")));
    EXPECT_TRUE(errorOf<JsonError>([] { test::runTask(FleetAPI::cliUpdateStatus("x")); }));
    // An HTTP error arrives as a FleetError with its status, not as a JsonError about the
    // unreadable body.
    server().script("GET", "/api/home/update", SimResponse::error(500, "boom"));
    EXPECT_EQ(errorOf<FleetError>([] { test::runTask(FleetAPI::cliUpdateStatus("x")); })->status(), 500);
}

// ---- Agent runs --------------------------------------------------------------

TEST_F(FleetServicesTest, AgentCLIsListAssignableKindsWithoutOpenRouter)
{
    // The bundled catalogue is cut down to two known profiles, so the expected count does not
    // depend on what else is bundled.
    HarnessCatalog catalog = HarnessCatalogStore::bundled();
    QList<HarnessProfile> kept;
    for (const HarnessProfile& p : catalog.harnesses)
        if (p.id == "claude" || p.id == "codex") kept.append(p);
    // Stops the test here if either profile is gone from the bundled catalogue; kept.first() below
    // needs at least one entry.
    ASSERT_EQ(kept.size(), 2);
    // A copy of a profile that is accepted, changed only in its id and its settings key. Its
    // absence from the result comes down to those two.
    HarnessProfile openrouter = kept.first();
    openrouter.id = "openrouter";
    openrouter.settingsKey = std::nullopt;
    kept.append(openrouter);
    catalog.harnesses = kept;
    // agentCLIs() takes no argument and works from the shared store, so the list has to be
    // published first. TearDown puts the saved catalogue back.
    HarnessCatalogStore::shared().publish(catalog);

    const QList<FleetAPI::AgentCLI> clis = FleetAPI::agentCLIs();
    // Three profiles go in and two come out, in the order of the catalogue.
    ASSERT_EQ(clis.size(), 2);
    EXPECT_EQ(clis[0].key, CLIKind::claude().settingsKey());
    EXPECT_EQ(clis[0].label, CLIKind::claude().displayName());
    EXPECT_EQ(clis[1].key, CLIKind::codex().settingsKey());
}

TEST_F(FleetServicesTest, AgentRunSendsCwdOnlyWhenGivenAndDecodesTolerantly)
{
    // One route answers the three runs that follow; they differ only in what they send.
    server().routeJson("POST", "/api/agent/run", obj(R"({"ok":true})"));
    const AgentRunResult plain = test::runTask(FleetAPI::agentRun(FleetMachine::server(), "claude", "Summarise", std::nullopt));
    EXPECT_TRUE(plain.ok);
    // The four optional members are tested together: the expression is false only when none of
    // them is set.
    EXPECT_FALSE(plain.text || plain.error || plain.timedOut || plain.usage);
    EXPECT_EQ(lastBody("/api/agent/run"), obj(R"({"machine":"server","cli":"claude","prompt":"Summarise"})"));
    // A null QString inside the optional counts as no folder, just like nullopt, so no empty cwd
    // reaches the server.
    test::runTask(FleetAPI::agentRun(FleetMachine::server(), "claude", "Summarise", QString()));
    EXPECT_FALSE(lastBody("/api/agent/run").contains("cwd"));
    test::runTask(FleetAPI::agentRun(FleetMachine{"w"}, "codex", "Fix", QString("/src")));
    EXPECT_EQ(lastBody("/api/agent/run"), obj(R"({"machine":"w","cli":"codex","prompt":"Fix","cwd":"/src"})"));

    // Unlike trigger, a refused run is returned as a result with ok false and is not thrown. The
    // unknown member "extra" is ignored.
    server().script("POST", "/api/agent/run",
                    SimResponse::json(obj(R"({"ok":false,"error":"CLI not installed","usage":{"outputTokens":12},"extra":1})")));
    const AgentRunResult refused = test::runTask(FleetAPI::agentRun(FleetMachine::server(), "claude", "x", std::nullopt));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "CLI not installed");
    ASSERT_TRUE(refused.usage);
    EXPECT_EQ(refused.usage->outputTokens, 12);
    // Token counts the server left out stay unset, so a caller can tell "not reported" from zero.
    EXPECT_FALSE(refused.usage->inputTokens || refused.usage->cacheReadTokens);

    // Where the tolerance ends: ok has to be there, and an optional member that is present must
    // have its own type, so the text "no" for timedOut is refused.
    for (const char* bad : {R"({"text":"no ok"})", R"({"ok":true,"timedOut":"no"})"}) {
        server().script("POST", "/api/agent/run", SimResponse::json(obj(bad)));
        EXPECT_TRUE(errorOf<JsonError>([] { test::runTask(FleetAPI::agentRun(FleetMachine::server(), "claude", "x", std::nullopt)); }))
            << bad;
    }
}

// ---- OpenCode ------------------------------------------------------------

TEST_F(FleetServicesTest, OpenCodeCreateSendsOnlyWhatIsGivenAndListsIt)
{
    EXPECT_TRUE(test::runTask(FleetAPI::openCodeSessions()).isEmpty());
    // A null title and a model of nullopt are both left out, so the body is the workspace alone.
    const OpenCodeSession created = test::runTask(FleetAPI::createOpenCodeSession("/srv/app", QString(), std::nullopt));
    EXPECT_EQ(lastBody("/api/home/opencode/sessions"), obj(R"({"workspace":"/srv/app"})"));
    EXPECT_EQ(created.workspace, "/srv/app");
    test::runTask(FleetAPI::createOpenCodeSession("/srv/app", QString("Plan"), QString("gpt-5")));
    EXPECT_EQ(lastBody("/api/home/opencode/sessions"), obj(R"({"workspace":"/srv/app","title":"Plan","model":"gpt-5"})"));
    // The newest conversation comes first: the one created first has moved to index 1 after the
    // second was added.
    const QList<OpenCodeSession> listed = test::runTask(FleetAPI::openCodeSessions());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[1].id, created.id);
}

TEST_F(FleetServicesTest, OpenCodeRefusalsAndWrongShapes)
{
    // As with trigger, a refusal in a 2xx answer becomes a FleetError with status 200 and the
    // server's words.
    server().script("POST", "/api/home/opencode/sessions", SimResponse::json(obj(R"({"ok":false,"error":"Folder missing"})")));
    auto e = errorOf<FleetError>([] { test::runTask(FleetAPI::createOpenCodeSession("/x", std::nullopt, std::nullopt)); });
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, FleetError::http(200, "Folder missing"));

    // Accepted but without a session is a FleetError with a fixed text. A session that is there
    // but has no id, as in the next answer, is a JsonError instead.
    server().script("POST", "/api/home/opencode/sessions", SimResponse::json(obj(R"({"ok":true})")));
    e = errorOf<FleetError>([] { test::runTask(FleetAPI::createOpenCodeSession("/x", std::nullopt, std::nullopt)); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->body(), "OpenCode did not create a conversation.");

    server().script("POST", "/api/home/opencode/sessions", SimResponse::json(obj(R"({"ok":true,"session":{"title":"no id"}})")));
    EXPECT_TRUE(errorOf<JsonError>([] { test::runTask(FleetAPI::createOpenCodeSession("/x", std::nullopt, std::nullopt)); }));

    // The list is read even though ok is false, and an id alone is enough for an entry.
    server().script("GET", "/api/home/opencode/sessions", SimResponse::json(obj(R"({"ok":false,"sessions":[{"id":"s1"}]})")));
    EXPECT_EQ(test::runTask(FleetAPI::openCodeSessions()).size(), 1);
    // One entry without an id refuses the whole list; the good entry beside it is not returned.
    server().script("GET", "/api/home/opencode/sessions", SimResponse::json(obj(R"({"ok":true,"sessions":[{"id":"s1"},{"title":"x"}]})")));
    EXPECT_TRUE(errorOf<JsonError>([] { test::runTask(FleetAPI::openCodeSessions()); }));
    // The value of ok did not matter above, but the member itself must be there.
    server().script("GET", "/api/home/opencode/sessions", SimResponse::json(obj(R"({"sessions":[]})")));
    EXPECT_TRUE(errorOf<JsonError>([] { test::runTask(FleetAPI::openCodeSessions()); }));
}

// ---- Harness catalogue refresh --------------------------------------------------

TEST_F(FleetServicesTest, CatalogueRefreshTakesTheServerCopyThenGets304)
{
    // A value the server does not answer with, so "nanogpt" below can only come from the refresh.
    TolvaneIconMap::setHostedProvider("other");
    test::runTask(FleetAPI::refreshHarnessCatalog());
    EXPECT_EQ(HarnessCatalogStore::shared().catalog().revision, "homesim-demo-1");
    EXPECT_EQ(TolvaneIconMap::hostedProvider(), "nanogpt");
    const SimRequest first = server().requestsTo("/api/home/harnesses/catalog").last();
    EXPECT_EQ(first.rawPathAndQuery, "/api/home/harnesses/catalog?include=hidden");
    // Already the first request is conditional, with the tag of the catalogue held before. The
    // demo's revision differs, so the full copy is sent and published.
    EXPECT_EQ(first.header("If-None-Match"), HarnessCatalogStore::entityTag(m_catalog.revision).toUtf8());

    Log::Capture log;
    test::runTask(FleetAPI::refreshHarnessCatalog());
    // The tag now comes from the revision just taken over, and the double quotes belong to it, as
    // HTTP asks for an entity tag.
    EXPECT_EQ(server().requestsTo("/api/home/harnesses/catalog").last().header("If-None-Match"), "\"homesim-demo-1\"");
    EXPECT_EQ(HarnessCatalogStore::shared().catalog().revision, "homesim-demo-1");
    // An unchanged catalogue is a normal outcome and must not be logged as a failure.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join("\n").toStdString();
}

TEST_F(FleetServicesTest, SignedOutRefreshLogsOnceAndStillReadsTheHostedProvider)
{
    // Drops the session that SetUp made, so both reads of the refresh run signed out.
    FleetAPI::clearSession();
    Log::Capture log;
    // The refresh itself does not throw: its failures end in the log. The two reads are
    // independent, so the failed catalogue does not stop the provider read.
    test::runTask(FleetAPI::refreshHarnessCatalog());
    EXPECT_EQ(HarnessCatalogStore::shared().catalog(), m_catalog);
    const QStringList lines = log.lines();
    EXPECT_EQ(lines.filter("harness catalog refresh failed: ").size(), 1) << lines.join("\n").toStdString();
    // The hosted-provider read was attempted and failed on its own line.
    EXPECT_EQ(lines.filter("hosted provider read failed: ").size(), 1) << lines.join("\n").toStdString();
}

TEST_F(FleetServicesTest, RefusedCataloguesChangeNothing)
{
    // Paired by index with the texts below, so both lists must keep the same order. The second
    // answer has a newer schema and also no harnesses; it must be reported for its schema, which
    // shows that the schema is checked before the list.
    const QList<SimResponse> answers{SimResponse::error(503, "down"),
                                     SimResponse::json(obj(R"({"schemaVersion":2,"revision":"r","harnesses":[]})")),
                                     SimResponse::json(obj(R"({"schemaVersion":1,"revision":"r","harnesses":[]})")),
                                     SimResponse::text("not json")};
    const QStringList expected{"Harness catalog request failed (HTTP 503).",
                               "Harness catalog schema 2 is newer than this app understands.",
                               "The server's harness catalog was empty.", ""};
    for (qsizetype i = 0; i < answers.size(); ++i) {
        server().script("GET", "/api/home/harnesses/catalog", answers[i]);
        Log::Capture log;
        test::runTask(FleetAPI::refreshHarnessCatalog());
        // The refusal has to come before publishing. The third answer has a known schema, and
        // publishing it would leave the app without a single harness.
        EXPECT_EQ(HarnessCatalogStore::shared().catalog(), m_catalog) << i;
        EXPECT_EQ(log.lines().filter("harness catalog refresh failed: " + expected[i]).size(), 1) << log.lines().join("\n").toStdString();
    }
}

} // namespace
