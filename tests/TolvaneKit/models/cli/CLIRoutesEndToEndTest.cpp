// The CLI routes end to end: each answer is served by the stand-in home server,
// read through the API client's typed verbs and decoded into the CLI value
// types; the request the server saw (method, path with query, body bytes) is
// checked too.

#include "tests/support/CookieAuth.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/cli/AgentRunRequest.h"
#include "TolvaneKit/models/cli/AgentRunResult.h"
#include "TolvaneKit/models/cli/CLICommandsResponse.h"
#include "TolvaneKit/models/cli/CLILatestVersionsResponse.h"
#include "TolvaneKit/models/cli/CLIVersionCompare.h"
#include "TolvaneKit/models/cli/CLISignInMachineStatus.h"
#include "TolvaneKit/models/cli/CLISignInRefusal.h"
#include "TolvaneKit/models/cli/CLISignInStartBody.h"
#include "TolvaneKit/models/cli/CLISignInStatus.h"
#include "TolvaneKit/models/cli/CLISignInSubmitBody.h"
#include "TolvaneKit/models/cli/CLISignInTargetBody.h"
#include "TolvaneKit/models/cli/CLISignedOutList.h"
#include "TolvaneKit/models/cli/CLIUpdateOperationResponse.h"
#include "TolvaneKit/models/cli/CLIsResponse.h"
#include "TolvaneKit/models/cli/CliSettingsBody.h"
#include "TolvaneKit/models/cli/CliSettingsResponse.h"
#include "TolvaneKit/models/cli/DozozazivizBody.h"
#include "TolvaneKit/models/cli/JunieModelCatalog.h"
#include "TolvaneKit/models/cli/SubscriptionLoginStart.h"
#include "TolvaneKit/models/cli/SubscriptionLoginState.h"
#include "TolvaneKit/models/cli/SubscriptionStatus.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/networking/transport/ResumeNetworkPolicy.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <QtCore/QJsonObject>

using namespace tolvane;
using homesim::SimRequest;
using homesim::SimResponse;

namespace {

class CLIRoutesEndToEndTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        HomesimTest::SetUp();
        SessionCookieCache::write(QStringLiteral("cli-routes-cookie"));
        ResumeNetworkPolicyOptions options;
        options.session = new URLSession();
        options.downloadSession = new URLSession();
        options.longPollSession = new URLSession();
        policy = std::make_unique<ResumeNetworkPolicy>(options);
        mutation = std::make_unique<URLSession>();
        api = std::make_unique<APIClient>(baseUrl(), test::CookieAuth::fromCache(), mutation.get(), policy.get(),
                                          false);
    }
    void TearDown() override
    {
        api.reset();
        SessionCookieCache::write(std::nullopt);
        HomesimTest::TearDown();
    }

    /// Serves `body` (JSON text, byte for byte) with `status` on every hit.
    void serve(const QByteArray& method, const QString& path, const QByteArray& body, int status = 200)
    {
        server().route(method, path, [body, status](const SimRequest&) {
            SimResponse response;
            response.status = status;
            response.body = body;
            return response;
        });
    }

    /// The one request the server saw, after clearing the log.
    SimRequest lastRequest() const
    {
        const QList<SimRequest> seen = const_cast<CLIRoutesEndToEndTest*>(this)->server().requests();
        if (seen.isEmpty()) {
            ADD_FAILURE() << "no request reached the server";
            return {};
        }
        return seen.last();
    }

    template <class T> T getValue(const Endpoint& endpoint)
    {
        auto task = api->get<T>(endpoint);
        return test::runTask(std::move(task));
    }
    template <class T> T postValue(const Endpoint& endpoint, std::optional<QByteArray> body)
    {
        auto task = api->post<T>(endpoint, std::move(body));
        return test::runTask(std::move(task));
    }
    template <class T> T putValue(const Endpoint& endpoint, QByteArray body)
    {
        auto task = api->put<T>(endpoint, std::move(body));
        return test::runTask(std::move(task));
    }

    /// The APIError a GET of T ends in (a failed test when it succeeds).
    template <class T> APIError getError(const Endpoint& endpoint)
    {
        try {
            getValue<T>(endpoint);
        } catch (const APIError& e) {
            return e;
        }
        ADD_FAILURE() << "no APIError for " << endpoint.path().toStdString();
        return APIError::cancelled();
    }
    template <class T> APIError postError(const Endpoint& endpoint, std::optional<QByteArray> body)
    {
        try {
            postValue<T>(endpoint, std::move(body));
        } catch (const APIError& e) {
            return e;
        }
        ADD_FAILURE() << "no APIError for " << endpoint.path().toStdString();
        return APIError::cancelled();
    }

    /// A malformed answer fails the typed verb as a decoding error naming the
    /// route, with the key path of the first bad member.
    template <class T>
    void expectDecodingError(const Endpoint& endpoint, const QString& path, const QByteArray& answer,
                             const QString& detail, const QByteArray& method = "GET")
    {
        SCOPED_TRACE(answer.toStdString());
        serve(method, path, answer);
        const APIError error = method == "GET" ? getError<T>(endpoint) : postError<T>(endpoint, std::nullopt);
        EXPECT_EQ(error.kind(), APIError::Case::decoding);
        EXPECT_EQ(error.text(), endpoint.path());
        EXPECT_EQ(error.detail(), detail);
        EXPECT_EQ(error.errorDescription(), QStringLiteral("Unexpected response shape from ") + endpoint.path() + ".");
    }

    std::unique_ptr<ResumeNetworkPolicy> policy;
    std::unique_ptr<URLSession> mutation;
    std::unique_ptr<APIClient> api;
};

} // namespace

TEST_F(CLIRoutesEndToEndTest, MachineCLIList)
{
    serve("GET", "/api/home/clis", R"({"ok":true,"pending":false,"clis":[
        {"key":"claude","name":"Claude Code","available":true,"resumable":true,"launchable":true},
        {"key":"codex","name":"Codex","available":true,"resumable":true,"launchable":false},
        {"key":"gemini","name":"Gemini CLI","available":false,"resumable":false},
        {"key":"myagentcli","name":"My agent","available":true,"resumable":false}]})");

    const CLIsResponse answer = getValue<CLIsResponse>(Endpoint::homeCLIs(MachineID("studio 2")));
    const SimRequest seen = lastRequest();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.rawPathAndQuery, "/api/home/clis?machine=studio%202");
    EXPECT_EQ(seen.header("Cookie"), "cli_session=cli-routes-cookie");

    EXPECT_TRUE(answer.ok);
    EXPECT_FALSE(answer.pending);
    ASSERT_EQ(answer.clis.size(), 4);
    EXPECT_EQ(answer.clis[0], (CLIInfo{CLIKind::claude(), "Claude Code", true, true, true}));
    EXPECT_EQ(answer.clis[3].key, CLIKind("myagentcli"));
    QStringList startable;
    for (const CLIInfo& info : CLIInfo::startable(answer.clis)) startable.append(info.id());
    EXPECT_EQ(startable, (QStringList{"claude", "myagentcli"}));
    ASSERT_EQ(CLIInfo::launchWaiting(answer.clis).size(), 1);
    EXPECT_EQ(CLIInfo::launchWaiting(answer.clis)[0].key, CLIKind::codex());

    expectDecodingError<CLIsResponse>(Endpoint::homeCLIs(MachineID("mac")), "/api/home/clis",
                                      R"({"ok":true,"pending":"yes","clis":[]})",
                                      "pending: expected true or false, found text");
    expectDecodingError<CLIsResponse>(Endpoint::homeCLIs(MachineID("mac")), "/api/home/clis",
                                      R"({"ok":true,"clis":[{"key":"claude","name":"Claude Code","available":true}]})",
                                      "clis[0].resumable: missing");
}

TEST_F(CLIRoutesEndToEndTest, SlashCommands)
{
    serve("GET", "/api/home/commands", R"({"ok":true,"count":4,"cli":"claude","machine":"mac","origin":"scan",
        "stale":false,"refreshing":true,"scannedAt":"2026-01-02T03:04:05Z","borrowedFrom":null,
        "lastShortScan":{"at":"2026-01-01T00:00:00Z","count":2},
        "commands":[
          {"name":"/review","description":"Review the diff"},
          {"name":"/review","source":"project","interactive":true},
          {"name":"/deploy","source":"skill","interactive":"yes"},
          {"name":"/mine","source":"user","interactive":null}]})");

    const CLICommandsResponse answer =
        getValue<CLICommandsResponse>(Endpoint::commands(CLIKind::claude(), "mac", QStringLiteral("s 1")));
    const SimRequest seen = lastRequest();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.rawPathAndQuery, "/api/home/commands?cli=claude&machine=mac&id=s%201");

    EXPECT_EQ(answer.count, 4);
    EXPECT_EQ(answer.refreshing, true);
    EXPECT_FALSE(answer.borrowedFrom);
    EXPECT_FALSE(answer.isCurated());
    ASSERT_TRUE(answer.lastShortScan);
    EXPECT_EQ(answer.lastShortScan->count, 2);
    ASSERT_EQ(answer.commands.size(), 4);
    EXPECT_FALSE(answer.commands[2].interactive);
    EXPECT_EQ(answer.commands[3].badge(), QStringLiteral("yours"));
    const QList<CLICommand> unique = CLICommand::uniqueByName(answer.commands);
    ASSERT_EQ(unique.size(), 3);
    EXPECT_EQ(unique[0].source, QStringLiteral("project"));
    EXPECT_EQ(CLICommand::skills(answer.commands).size(), 1);

    expectDecodingError<CLICommandsResponse>(Endpoint::commands(CLIKind::codex(), "mac", std::nullopt),
                                             "/api/home/commands", R"({"ok":true,"commands":[{"description":"x"}]})",
                                             "commands[0].name: missing");
}

TEST_F(CLIRoutesEndToEndTest, LatestVersions)
{
    serve("GET", "/api/home/harnesses/latest", R"({"ok":true,"clis":{
        "claude":{"status":"ok","latest":"v2.1.3"},
        "codex":{"status":"error","error":"registry unreachable"},
        "newcli":{}}})");

    const CLILatestVersionsResponse answer = getValue<CLILatestVersionsResponse>(Endpoint::harnessesLatest());
    EXPECT_EQ(lastRequest().method, "GET");
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/harnesses/latest");
    EXPECT_EQ(answer.ok, true);
    ASSERT_EQ(answer.clis.size(), 3);
    EXPECT_EQ(answer.clis.value("claude").latest, QStringLiteral("v2.1.3"));
    EXPECT_TRUE(CLIVersionCompare::isBehind(QStringLiteral("2.1.0 (Claude Code)"), answer.clis.value("claude").latest));
    EXPECT_EQ(answer.clis.value("codex").error, QStringLiteral("registry unreachable"));
    EXPECT_EQ(answer.clis.value("newcli").status, "unknown");

    expectDecodingError<CLILatestVersionsResponse>(Endpoint::harnessesLatest(), "/api/home/harnesses/latest",
                                                   R"({"ok":true,"clis":{"claude":{"status":1}}})",
                                                   "clis.claude.status: expected text, found a number");
}

TEST_F(CLIRoutesEndToEndTest, FleetCLISettingsReadAndSave)
{
    const QByteArray settingsAnswer = R"({"ok":true,"user":"owner","settings":{"claude":"--verbose","codex":""},
        "importPreexisting":true,"reconnectOnRestart":false,"reopenWindowDays":7,
        "cliAutoUpdate":{"enabled":true,"hour":30},"resumeArgs":{"claude":""},
        "dozozaziviz":{"enabled":true,"intervalMin":45,"modelEffort":"high","provider":"openrouter"},
        "models":{"claude":"claude-opus-4"}})";
    serve("GET", "/api/cli-settings", settingsAnswer);
    serve("PUT", "/api/cli-settings", settingsAnswer);

    const CliSettingsResponse read = getValue<CliSettingsResponse>(Endpoint::cliSettings());
    EXPECT_EQ(lastRequest().method, "GET");
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/cli-settings");
    EXPECT_EQ(read.user, QStringLiteral("owner"));
    EXPECT_EQ(read.settings.value("claude"), "--verbose");
    EXPECT_EQ(read.reopenWindowDays, ReopenWindow::days7);
    ASSERT_TRUE(read.cliAutoUpdate);
    EXPECT_EQ(read.cliAutoUpdate->hour, 23);
    ASSERT_TRUE(read.dozozaziviz);
    EXPECT_EQ(read.dozozaziviz->effort(), DozozazivizSettings::Effort::high);
    EXPECT_EQ(read.models->value("claude"), "claude-opus-4");

    CliSettingsBody body;
    body.args.insert("codex", "--full-auto");
    body.args.insert("claude", "--verbose");
    body.reconnectOnRestart = true;
    body.cliAutoUpdate = CliAutoUpdate::make(true, 4);
    body.models = QMap<QString, QString>{{"claude", "claude-opus-4"}};
    const CliSettingsResponse saved = putValue<CliSettingsResponse>(Endpoint::cliSettings(), body.toJsonBytes());
    SimRequest seen = lastRequest();
    EXPECT_EQ(seen.method, "PUT");
    EXPECT_EQ(seen.rawPathAndQuery, "/api/cli-settings");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.body, R"({"claude":"--verbose","codex":"--full-auto","reconnectOnRestart":true,)"
                         R"("cliAutoUpdate":{"enabled":true,"hour":4},"models":{"claude":"claude-opus-4"}})");
    EXPECT_EQ(saved, read);

    DozozazivizSettings dozozaziviz;
    dozozaziviz.enabled = true;
    dozozaziviz.intervalMin = 45;
    putValue<CliSettingsResponse>(Endpoint::cliSettings(), DozozazivizBody::make(dozozaziviz).toJsonBytes());
    seen = lastRequest();
    EXPECT_EQ(seen.method, "PUT");
    EXPECT_EQ(seen.body, R"({"dozozaziviz":{"enabled":true,"intervalMin":45}})");

    expectDecodingError<CliSettingsResponse>(Endpoint::cliSettings(), "/api/cli-settings", R"({"ok":true})",
                                             "settings: missing");
    expectDecodingError<CliSettingsResponse>(Endpoint::cliSettings(), "/api/cli-settings",
                                             R"({"ok":true,"settings":{},"cliAutoUpdate":{"hour":"4"}})",
                                             "cliAutoUpdate.hour: expected a whole number, found text");
}

TEST_F(CLIRoutesEndToEndTest, FleetUpdateStartAndPoll)
{
    serve("POST", "/api/home/update", R"({"ok":true,"operation":{"id":"op-7","state":"running",
        "startedAt":"2026-01-02T03:04:05Z","machines":[{"key":"mac","machine":"mac","state":"running","results":[]}]}})");
    serve("GET", "/api/home/update", R"({"ok":true,"operation":{"id":"op-7","state":"complete",
        "startedAt":"2026-01-02T03:04:05Z","completedAt":"2026-01-02T03:06:00Z","machines":[
          {"key":"mac","machine":"mac","state":"done","results":[
            {"cli":"claude","status":"updated","before":"2.1.0","after":"2.1.3"},
            {"cli":"kimi","status":"missing"}]},
          {"key":"studio","machine":"studio","state":"done","results":[
            {"cli":"gemini","status":"missing"},
            {"cli":"grok","status":"unsupported","detail":"  needs a manual install  "}]}]}})");

    const CLIUpdateOperationResponse started =
        postValue<CLIUpdateOperationResponse>(Endpoint::homeUpdate(), std::nullopt);
    SimRequest seen = lastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.rawPathAndQuery, "/api/home/update");
    EXPECT_TRUE(seen.body.isEmpty());
    EXPECT_TRUE(started.operation.isRunning());
    EXPECT_EQ(started.operation.summary(), QString::fromUtf8("Updating CLIs…"));

    const CLIUpdateOperationResponse polled =
        getValue<CLIUpdateOperationResponse>(Endpoint::homeUpdateStatus(started.operation.id));
    seen = lastRequest();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.rawPathAndQuery, "/api/home/update?id=op-7");
    EXPECT_FALSE(polled.operation.isRunning());
    EXPECT_FALSE(polled.operation.hasFailures());
    EXPECT_EQ(polled.operation.results().size(), 4);
    EXPECT_EQ(polled.operation.summary(), QString::fromUtf8("1 CLI updated · 2 not installed"));
    EXPECT_EQ(polled.operation.results()[3].unsupportedText(), QString::fromUtf8("Not supported yet · needs a manual install"));

    expectDecodingError<CLIUpdateOperationResponse>(
        Endpoint::homeUpdateStatus("op-7"), "/api/home/update",
        R"({"ok":true,"operation":{"id":"op-7","state":"running","machines":[]}})", "operation.startedAt: missing");
    expectDecodingError<CLIUpdateOperationResponse>(
        Endpoint::homeUpdate(), "/api/home/update",
        R"({"ok":true,"operation":{"id":"op-8","state":"running","startedAt":"t","machines":[{"key":"mac","machine":"mac","state":"x"}]}})",
        "operation.machines[0].results: missing", "POST");
}

TEST_F(CLIRoutesEndToEndTest, CLISignInFlow)
{
    // One CLI's status: lenient, bad members take their defaults.
    serve("GET", "/api/home/cli-sign-in/status", R"({"ok":true,"machine":"mac","cli":"claude","state":"waiting",
        "kind":"link_code","url":"https://claude.example/oauth?code=x","userCode":42,"expiresAt":"1700000600",
        "isLongLived":"yes","providers":[{"id":"anthropic","label":"Anthropic"},{"id":"bedrock"}],
        "longLived":{"label":"Stay signed in","saved":true}})");
    const CLISignInStatus one = getValue<CLISignInStatus>(Endpoint::cliSignInStatus("mac", QStringLiteral("claude")));
    EXPECT_EQ(lastRequest().method, "GET");
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/cli-sign-in/status?machine=mac&cli=claude");
    EXPECT_EQ(one.kind, CLISignInStatus::Kind::linkCode);
    EXPECT_TRUE(one.isRunning());
    EXPECT_FALSE(one.userCode);
    EXPECT_FALSE(one.isLongLived);
    EXPECT_FALSE(one.providers); // one bad provider drops the whole list
    EXPECT_TRUE(one.browserURL());
    EXPECT_EQ(one.minutesLeft(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)), 10);
    ASSERT_TRUE(one.longLived);
    EXPECT_EQ(one.longLived->savedLine(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)),
              "Long-lived sign-in saved");

    // The whole machine: a bad live entry drops the live map for the cached one.
    serve("GET", "/api/home/cli-sign-in/status", R"({"ok":true,"refreshing":true,
        "clis":{"claude":{"state":"done"},"codex":"broken"},
        "cached":{"clis":{"kimi":{"reason":"machine_offline"}}}})");
    const CLISignInMachineStatus machine = getValue<CLISignInMachineStatus>(Endpoint::cliSignInStatus("mac", std::nullopt));
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/cli-sign-in/status?machine=mac");
    EXPECT_TRUE(machine.refreshing);
    ASSERT_EQ(machine.clis.keys(), QStringList{"kimi"});
    EXPECT_EQ(machine.clis.value("kimi").state, "failed");
    EXPECT_EQ(machine.clis.value("kimi").error, QStringLiteral("Not answering right now. Check that it is on."));

    const CLISignInTarget target{"mac", "claude"};
    const QByteArray waiting = R"({"machine":"mac","cli":"claude","state":"waiting","kind":"api_key"})";
    serve("POST", "/api/home/cli-sign-in/start", waiting);
    serve("POST", "/api/home/cli-sign-in/submit", R"({"machine":"mac","cli":"claude","state":"done"})");
    serve("POST", "/api/home/cli-sign-in/cancel", R"({"reason":"machine_disconnected"})");
    serve("POST", "/api/home/cli-sign-in/forget-long-lived", R"({"machine":"mac","cli":"claude"})");

    const CLISignInStatus started = postValue<CLISignInStatus>(
        Endpoint::cliSignInStart(), CLISignInStartBody::make(target, QStringLiteral("anthropic"), true).toJsonBytes());
    EXPECT_EQ(lastRequest().method, "POST");
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/cli-sign-in/start");
    EXPECT_EQ(lastRequest().body, R"({"machine":"mac","cli":"claude","provider":"anthropic","longLived":true})");
    EXPECT_EQ(started.kind, CLISignInStatus::Kind::apiKey);

    const std::optional<CLISignInSubmitBody> submit =
        CLISignInSubmitBody::make(target, started.kind, QString::fromUtf8("  sk-ant\u2013abc 123\n"));
    ASSERT_TRUE(submit);
    const CLISignInStatus done = postValue<CLISignInStatus>(Endpoint::cliSignInSubmit(), submit->toJsonBytes());
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/cli-sign-in/submit");
    EXPECT_EQ(lastRequest().body, R"({"machine":"mac","cli":"claude","apiKey":"sk-ant-abc123"})");
    EXPECT_EQ(done.state, "done");

    const CLISignInStatus cancelled =
        postValue<CLISignInStatus>(Endpoint::cliSignInCancel(), CLISignInTargetBody::make(target).toJsonBytes());
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/cli-sign-in/cancel");
    EXPECT_EQ(lastRequest().body, R"({"machine":"mac","cli":"claude"})");
    EXPECT_EQ(cancelled.state, "disconnected");
    EXPECT_EQ(cancelled.error, QString::fromUtf8("Disconnected — Tolvane is not checking this machine."));

    postValue<CLISignInStatus>(Endpoint::cliSignInForgetLongLived(), CLISignInTargetBody::make(target).toJsonBytes());
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/cli-sign-in/forget-long-lived");
    EXPECT_EQ(lastRequest().body, R"({"machine":"mac","cli":"claude"})");

    // Signed-out list: one bad entry fails the answer.
    serve("GET", "/api/home/cli-sign-in/signed-out",
          R"({"signedOut":[{"machine":"mac","cli":"codex","label":"Codex"},{"machine":"server","cli":"kimi","label":"Kimi"}]})");
    const CLISignedOutList list = getValue<CLISignedOutList>(Endpoint::cliSignInSignedOut());
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/cli-sign-in/signed-out");
    ASSERT_EQ(list.signedOut.size(), 2);
    EXPECT_EQ(list.signedOut[1].target(), (CLISignInTarget{"server", "kimi"}));
    expectDecodingError<CLISignedOutList>(
        Endpoint::cliSignInSignedOut(), "/api/home/cli-sign-in/signed-out",
        R"({"signedOut":[{"machine":"mac","cli":"codex","label":"Codex"},{"machine":"server","cli":"kimi"}]})",
        "signedOut[1].label: missing");
    expectDecodingError<CLISignInStatus>(Endpoint::cliSignInStatus("mac", QStringLiteral("claude")),
                                         "/api/home/cli-sign-in/status", R"({"ok":"false","state":"done"})",
                                         "ok: expected true or false, found text");

    // Only an answer that is not an object fails a lenient type.
    expectDecodingError<CLISignInStatus>(Endpoint::cliSignInStatus("mac", QStringLiteral("claude")),
                                         "/api/home/cli-sign-in/status", R"(["waiting"])",
                                         "expected an object, found a list");
}

TEST_F(CLIRoutesEndToEndTest, RefusedSignInKeepsSecretsOutOfTheLog)
{
    serve("POST", "/api/home/cli-sign-in/submit",
          R"({"error":"That key was not accepted.","code":"bad_key","startAgain":true})", 409);
    const QString apiKey = QStringLiteral("sk-ant-very-secret-0042");
    const std::optional<CLISignInSubmitBody> body =
        CLISignInSubmitBody::make({"mac", "claude"}, CLISignInStatus::Kind::apiKey, apiKey);
    ASSERT_TRUE(body);

    Log::Capture log;
    const APIError error = postError<CLISignInStatus>(Endpoint::cliSignInSubmit(), body->toJsonBytes());
    EXPECT_EQ(lastRequest().body, R"({"machine":"mac","cli":"claude","apiKey":"sk-ant-very-secret-0042"})");
    EXPECT_EQ(error.kind(), APIError::Case::httpStatus);
    EXPECT_EQ(error.status(), 409);
    const std::optional<CLISignInRefusal> refusal = CLISignInRefusal::from(error.detail());
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->error, QStringLiteral("That key was not accepted."));
    EXPECT_EQ(refusal->code, QStringLiteral("bad_key"));
    EXPECT_TRUE(refusal->startAgain);
    EXPECT_FALSE(log.contains(apiKey));
    EXPECT_FALSE(error.errorDescription().contains(apiKey));
}

TEST_F(CLIRoutesEndToEndTest, ProviderSubscriptions)
{
    serve("GET", "/api/home/tolvane-subscriptions/status",
          R"({"machine":"mac","providers":[{"id":"chatgpt","label":"ChatGPT","signedIn":false}]})");
    const SubscriptionStatus status = getValue<SubscriptionStatus>(Endpoint::subscriptionsStatus(MachineID("mac")));
    EXPECT_EQ(lastRequest().method, "GET");
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/tolvane-subscriptions/status?machine=mac");
    EXPECT_EQ(status.machine, "mac");
    EXPECT_EQ(status.providers, (QList<SubscriptionProvider>{{"chatgpt", "ChatGPT", false}}));

    serve("POST", "/api/home/tolvane-subscriptions/login",
          R"({"loginId":"lg 1","userCode":"ABCD-1234","verificationUri":"https://auth.example/device"})");
    const QByteArray loginBody = json::ObjectWriter()
                                     .set(QStringLiteral("machine"), QStringLiteral("mac"))
                                     .set(QStringLiteral("provider"), QStringLiteral("chatgpt"))
                                     .toOrderedBytes();
    const SubscriptionLoginStart login =
        postValue<SubscriptionLoginStart>(Endpoint::subscriptionsLogin(), loginBody);
    EXPECT_EQ(lastRequest().method, "POST");
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/tolvane-subscriptions/login");
    EXPECT_EQ(lastRequest().body, R"({"machine":"mac","provider":"chatgpt"})");
    EXPECT_EQ(login.userCode, "ABCD-1234");
    EXPECT_FALSE(login.expiresAt);
    EXPECT_TRUE(login.verificationURL());

    serve("GET", "/api/home/tolvane-subscriptions/login/lg 1", R"({"state":"signed_in"})");
    const SubscriptionLoginState state =
        getValue<SubscriptionLoginState>(Endpoint::subscriptionsLoginState(login.loginId));
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/tolvane-subscriptions/login/lg%201");
    EXPECT_EQ(state.state, SubscriptionLoginState::State::signedIn);

    serve("POST", "/api/home/tolvane-subscriptions/cancel", R"({"ok":true})");
    serve("POST", "/api/home/tolvane-subscriptions/logout", R"({"ok":true})");
    const QByteArray cancelBody = json::ObjectWriter().set(QStringLiteral("loginId"), login.loginId).toOrderedBytes();
    EXPECT_EQ(postValue<QJsonObject>(Endpoint::subscriptionsCancel(), cancelBody).value("ok"), true);
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/tolvane-subscriptions/cancel");
    EXPECT_EQ(lastRequest().body, R"({"loginId":"lg 1"})");
    EXPECT_EQ(postValue<QJsonObject>(Endpoint::subscriptionsLogout(), loginBody).value("ok"), true);
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/tolvane-subscriptions/logout");
    EXPECT_EQ(lastRequest().body, loginBody);

    expectDecodingError<SubscriptionStatus>(
        Endpoint::subscriptionsStatus(MachineID("mac")), "/api/home/tolvane-subscriptions/status",
        R"({"machine":"mac","providers":[{"id":"chatgpt","label":"ChatGPT"}]})", "providers[0].signedIn: missing");
    expectDecodingError<SubscriptionLoginState>(Endpoint::subscriptionsLoginState("lg 1"),
                                                "/api/home/tolvane-subscriptions/login/lg 1", R"({"state":3})",
                                                "state: expected text, found a number");
    expectDecodingError<SubscriptionLoginStart>(
        Endpoint::subscriptionsLogin(), "/api/home/tolvane-subscriptions/login",
        R"({"loginId":"l","userCode":"c","verificationUri":"https://a.example","expiresAt":5})",
        "expiresAt: expected text, found a number", "POST");
}

TEST_F(CLIRoutesEndToEndTest, ModelCatalogueAndAgentRun)
{
    serve("GET", "/api/home/harnesses/junie-models",
          R"({"ok":true,"title":"Junie models","refreshedAt":1700000000,"models":[{"id":"gpt-5","name":"GPT-5"}]})");
    const JunieModelCatalog catalog = getValue<JunieModelCatalog>(Endpoint::junieModels(MachineID("mac")));
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/home/harnesses/junie-models?machine=mac");
    EXPECT_EQ(catalog.refreshedAt, 1700000000.0);
    EXPECT_EQ(catalog.models, (QList<JunieModelOption>{{"gpt-5", "GPT-5"}}));
    expectDecodingError<JunieModelCatalog>(Endpoint::junieModels(MachineID("mac")), "/api/home/harnesses/junie-models",
                                           R"({"ok":true,"models":[{"id":"gpt-5"}]})", "models[0].name: missing");

    serve("POST", "/api/agent/run",
          R"({"ok":true,"machine":"mac","text":"done","usage":{"outputTokens":12},"elapsedMs":830})");
    AgentRunRequest request;
    request.machine = "mac";
    request.cli = CLIKind::codex().rawValue;
    request.prompt = "Say done";
    request.timeoutMs = 60000;
    const AgentRunResult result = postValue<AgentRunResult>(Endpoint::agentRun(), request.toJsonBytes());
    EXPECT_EQ(lastRequest().method, "POST");
    EXPECT_EQ(lastRequest().rawPathAndQuery, "/api/agent/run");
    EXPECT_EQ(lastRequest().body, R"({"machine":"mac","cli":"codex","prompt":"Say done","timeoutMs":60000})");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.text, QStringLiteral("done"));
    ASSERT_TRUE(result.usage);
    EXPECT_EQ(result.usage->outputTokens, 12);
    EXPECT_FALSE(result.usage->inputTokens);
    expectDecodingError<AgentRunResult>(Endpoint::agentRun(), "/api/agent/run", R"({"ok":true,"usage":[]})",
                                        "usage: expected an object, found a list", "POST");
}
