// The launch, runtime launch, tail, kill, delete and resume services against
// the stand-in server's demo routes: what went out, and what each service
// made of good answers, refusals and answers that confirm too little.
#include "TolvaneKit/models/sessions/SessionKillFailure.h"
#include "TolvaneKit/networking/sessionlifecycle/LaunchService.h"
#include "TolvaneKit/networking/sessionlifecycle/RuntimeLaunchService.h"
#include "TolvaneKit/networking/sessionlifecycle/SessionAccessService.h"
#include "TolvaneKit/networking/sessionlifecycle/SessionDeletionService.h"
#include "TolvaneKit/networking/sessionlifecycle/SessionResumePreflight.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/sessionlifecycle/LaunchWait.h"

#include "LifecycleTestSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

using namespace tolvane;
using homesim::SimRequest;
using homesim::SimResponse;

namespace {

using Action = TriggerRequest::Action;
using Surface = TriggerRequest::Surface;

const QString kTrigger = QStringLiteral("/api/home/trigger");

// Gives the sorted key list, so a test can compare the complete set of keys in one step. That
// catches an extra key or a null sent for an empty argument, which checks of single values would
// miss.
QStringList keysOf(const QJsonObject& o)
{
    QStringList keys = o.keys();
    keys.sort();
    return keys;
}

// Adds nothing to the shared fixture. It gives these tests a suite name of their own, while the
// server, client and script helpers come from the base.
class LaunchServicesTest : public test::LifecycleTest {};

// ---- Launch service -------------------------------------------------------------

TEST_F(LaunchServicesTest, NewTriggerSendsOnlyItsKeysAndAcceptsAnyOkAnswer)
{
    // The answer has no machine, cli or id. A new trigger must accept it, because the echo is
    // demanded only when a resume names a session.
    scriptJson("POST", kTrigger, R"({"ok": true})");
    const LaunchService launch(client());
    const TriggerResponse answer =
        test::runTask(launch.trigger(MachineID("workstation"), Action::new_, CLIKind("codex"), {}, {}, {}));
    EXPECT_EQ(answer.ok, true);
    EXPECT_FALSE(answer.id);
    const QJsonObject body = lastBody(kTrigger);
    // Three keys for three given arguments: the empty id, directory and surface leave no trace in
    // the body.
    EXPECT_EQ(keysOf(body), (QStringList{"action", "cli", "machine"}));
    EXPECT_EQ(body.value("action"), QJsonValue("new"));

    // Both forms send the same bytes for the same arguments.
    test::runTask(launch.triggerAt(MachineID("workstation"), Action::new_, CLIKind("codex"), {}, {}, {}));
    const QList<SimRequest> seen = server().requestsTo(kTrigger);
    ASSERT_EQ(seen.size(), 2);
    // Comparing raw bytes is stricter than comparing parsed objects, since it also catches a
    // difference in key order or number format.
    EXPECT_EQ(seen[0].body, seen[1].body);
}

TEST_F(LaunchServicesTest, ResumeWithAnIdNeedsTheExactEchoAndAFreshLiveRuntime)
{
    const LaunchService launch(client());
    // The demo confirms the resume exactly.
    const TriggerResponse good = test::runTask(launch.triggerAt(MachineID("workstation"), Action::resume,
                                                                CLIKind("codex"), QString("w-2291"), {}, Surface::app));
    EXPECT_EQ(good.liveRuntime, true);

    // Each row breaks the full confirmation in one point, so a failing row names the missing
    // check. The id comparison is case-sensitive: "W-2291" does not confirm "w-2291".
    const struct {
        const char* name;
        const char* answer;
    } refused[] = {
        {"no liveRuntime", R"({"ok": true, "machine": "workstation", "cli": "codex", "id": "w-2291"})"},
        {"liveRuntime false", R"({"ok": true, "liveRuntime": false, "machine": "workstation", "cli": "codex", "id": "w-2291"})"},
        {"no id", R"({"ok": true, "liveRuntime": true, "machine": "workstation", "cli": "codex"})"},
        {"id in other case", R"({"ok": true, "liveRuntime": true, "machine": "workstation", "cli": "codex", "id": "W-2291"})"},
        {"other machine", R"({"ok": true, "liveRuntime": true, "machine": "server", "cli": "codex", "id": "w-2291"})"},
        {"other cli", R"({"ok": true, "liveRuntime": true, "machine": "workstation", "cli": "claude", "id": "w-2291"})"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        scriptJson("POST", kTrigger, c.answer);
        const APIError e = failureOf<APIError>(launch.triggerAt(MachineID("workstation"), Action::resume,
                                                                CLIKind("codex"), QString("w-2291"), {}, Surface::app));
        // The server said ok in every row, yet the caller gets an error. The sentence names the
        // session that was asked for, not the one in the answer, so the "no id" row reads the same
        // as the others.
        EXPECT_EQ(e.kind(), APIError::Case::transport);
        EXPECT_EQ(e.text(), "Resume refused: owner did not confirm fresh live runtime for session w-2291.");
    }

    // Without an id a resume takes any ok answer.
    scriptJson("POST", kTrigger, R"({"ok": true, "liveRuntime": false})");
    EXPECT_NO_THROW(test::runTask(launch.trigger(MachineID("server"), Action::resume, CLIKind("claude"), {}, {}, {})));
}

TEST_F(LaunchServicesTest, RefusedTriggerCarriesTheServersTextElseTriggerRefused)
{
    const LaunchService launch(client());
    // The rows follow the order of choice for the text: error first, then message, then the fixed
    // words. With both present, "No room" wins over "Try later". An empty object counts as a
    // refusal too, so ok must be present and true.
    const struct {
        const char* answer;
        const char* text;
    } cases[] = {
        {R"({"ok": false, "error": "No room", "message": "Try later"})", "No room"},
        {R"({"ok": false, "message": "Try later"})", "Try later"},
        {R"({"ok": false})", "trigger refused"},
        {R"({})", "trigger refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        scriptJson("POST", kTrigger, c.answer);
        const APIError e =
            failureOf<APIError>(launch.trigger(MachineID("server"), Action::adopt, CLIKind("claude"), {}, {}, {}));
        EXPECT_EQ(e.errorDescription(), QStringLiteral("Network error: ") + c.text);
    }
    // A body that is not an object is a decoding failure, not a refusal.
    server().script("POST", kTrigger, SimResponse::json(QJsonArray{1, 2}));
    // An array cannot be read as an answer at all, so it fails with the decoding kind. The kind
    // lets callers tell a broken server from one that said no.
    EXPECT_EQ(failureOf<APIError>(launch.trigger(MachineID("server"), Action::new_, CLIKind("claude"), {}, {}, {})).kind(),
              APIError::Case::decoding);
}

TEST_F(LaunchServicesTest, AgentRunReturnsARefusalAndFailsOnAnAnswerWithoutOk)
{
    const LaunchService launch(client());
    const AgentRunResult done = test::runTask(launch.runAgent(AgentRunRequest{"server", "claude", "Say hi", {}, {}}));
    EXPECT_TRUE(done.ok);
    EXPECT_EQ(done.text, QString("Done: Say hi"));

    // Unlike a trigger, a refused agent run is returned as a value with ok false. The caller must
    // check ok before using text.
    scriptJson("POST", "/api/agent/run", R"({"ok": false, "error": "CLI missing"})");
    const AgentRunResult refused = test::runTask(launch.runAgent(AgentRunRequest{"server", "claude", "x", {}, {}}));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, QString("CLI missing"));

    // The text alone does not count as success. Without ok the run's outcome is unknown, so this
    // fails instead of giving a result with ok false.
    scriptJson("POST", "/api/agent/run", R"({"text": "no ok"})");
    EXPECT_EQ(failureOf<APIError>(launch.runAgent(AgentRunRequest{"server", "claude", "x", {}, {}})).kind(),
              APIError::Case::decoding);
}

// ---- Runtime launch -------------------------------------------------------------

TEST_F(LaunchServicesTest, RuntimeLaunchRefusesConversationProvidersUnsent)
{
    const RuntimeLaunchService runtime(client());
    // This kind is refused on the home server and on another machine alike. OpenCode, checked
    // after the loop, is refused on the home server but starts on the workstation.
    for (const char* machine : {"server", "workstation"}) {
        SCOPED_TRACE(machine);
        const APIError e = failureOf<APIError>(runtime.start(CLIKind("openrouter"), MachineID(machine)));
        EXPECT_EQ(e.errorDescription(), "Network error: Use this provider's conversation creator.");
    }
    EXPECT_EQ(failureOf<APIError>(runtime.start(CLIKind("opencode"), MachineID("server"))).text(),
              "Use this provider's conversation creator.");
    // The counter shows that all three refusals were made on the client. A trigger sent first
    // would leave a session running that the caller was told does not exist.
    EXPECT_EQ(hits(kTrigger), 0);

    // OpenCode on another machine is started normally.
    const RuntimeLaunchService::Result started = test::runTask(runtime.start(CLIKind("opencode"), MachineID("workstation")));
    EXPECT_EQ(started.session.machine, MachineID("workstation"));
    EXPECT_EQ(hits(kTrigger), 1);
}

TEST_F(LaunchServicesTest, ADisconnectedMachineIsRefusedBeforeAnythingIsSent)
{
    MachineRow off(MachineID("attic"), QStringLiteral("Attic"), std::nullopt, MachineOS::linux, QString(), 0, false, false);
    off.disconnected = true;
    // The snapshot is published through a static call and is read by code that gets no registry
    // passed in. What is set here stays in force until the next publish, hence the one at the end
    // of the test.
    MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow(), off}, false);
    const RuntimeLaunchService runtime(client());
    // The machine is looked at before the CLI kind.
    const APIError e = failureOf<APIError>(runtime.start(CLIKind("openrouter"), MachineID("attic")));
    // The kind would be refused on its own, so this sentence proves which check runs first. It
    // also has no "Network error: " prefix, unlike the provider refusal, because the text is meant
    // to be shown as it is.
    EXPECT_EQ(e.errorDescription(), "Attic is disconnected. Connect it in Settings \u2192 Machines.");
    LaunchWait wait;
    // Refreshing a disconnected machine finishes without an error and without marking it as
    // waiting. A mark left here would have no answer to clear it.
    test::runTask(wait.refresh(MachineID("attic"), client()));
    EXPECT_FALSE(wait.waiting().contains(MachineID("attic")));
    // Counts cannot be negative, so a sum of 0 means that neither the launch nor the CLI list
    // reached the server.
    EXPECT_EQ(hits(kTrigger) + hits("/api/home/clis"), 0);
    // Puts back a registry with just the home server, so that the disconnected row does not leak
    // into tests that run later in the same process.
    MachineRegistrySnapshot::publish({MachineRegistrySnapshot::builtinServerRow()}, false);
}

TEST_F(LaunchServicesTest, RuntimeLaunchSendsANewLowerCaseIdAndBuildsTheRecord)
{
    const RuntimeLaunchService runtime(client());
    const RuntimeLaunchService::Result result = test::runTask(runtime.start(CLIKind("claude"), MachineID("server")));
    const QJsonObject body = lastBody(kTrigger);
    // The id is the one key added to a plain new trigger. It is made by the client, so the answer
    // can be matched to this very launch.
    EXPECT_EQ(keysOf(body), (QStringList{"action", "cli", "id", "machine"}));
    EXPECT_EQ(body.value("action"), QJsonValue("new"));
    EXPECT_EQ(body.value("machine"), QJsonValue("server"));
    const QString id = body.value("id").toString();
    // The pattern is anchored at both ends and takes lower-case digits alone. Case matters because
    // the echo is compared exactly, and an upper-case form of the same id is rejected in the next
    // test.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(id).hasMatch()) << id.toStdString();

    EXPECT_EQ(result.session.sessionID, id);
    // The terminal session name is built from the CLI key and the id, not read from the answer. A
    // change to this form would break finding the session by name.
    EXPECT_EQ(result.session.tmuxName, QString("claude-") + id);
    EXPECT_EQ(result.session.title, "New " + CLIKind("claude").displayName() + " session");
    // The home server is stored as no machine, whereas a start on the workstation keeps its
    // machine id. Code that reads the record must treat empty as the home server.
    EXPECT_FALSE(result.session.machine) << "the home server is no machine of its own";
    EXPECT_FALSE(result.session.attached);
    EXPECT_FALSE(result.session.local);
    // The creation time is in whole seconds and comes from the real clock, so 5 seconds of slack
    // cover a slow run. A value in milliseconds would miss by a factor of 1000.
    EXPECT_NEAR(double(result.session.created), double(QDateTime::currentSecsSinceEpoch()), 5);
    EXPECT_FALSE(result.warning);

    // The same call with the optional arguments filled in. Each must arrive under its own key,
    // which guards against two neighbouring text arguments being swapped.
    test::runTask(runtime.start(CLIKind("codex"), MachineID("workstation"), QString("/src"), QString("gpt-5"), QString("high")));
    const QJsonObject full = lastBody(kTrigger);
    EXPECT_EQ(full.value("dir"), QJsonValue("/src"));
    EXPECT_EQ(full.value("model"), QJsonValue("gpt-5"));
    EXPECT_EQ(full.value("effort"), QJsonValue("high"));
}

TEST_F(LaunchServicesTest, RuntimeLaunchAcceptsOnlyTheExactEchoOfTheNewSession)
{
    // The answer is made from what was sent, changed one way per case.
    const struct {
        const char* name;
        // The id is new on each start and unknown to the test, so a fixed answer could not echo
        // it. Each function therefore builds the answer from the request body it is handed.
        std::function<QJsonObject(const QJsonObject&)> answer;
        std::optional<QString> refusal; // none: accepted
    } cases[] = {
        {"exact echo with a warning",
         [](const QJsonObject& b) {
             return QJsonObject{{"ok", true}, {"machine", b["machine"]}, {"cli", b["cli"]}, {"id", b["id"]}, {"warning", "Slow disk"}};
         },
         std::nullopt},
        {"id in upper case",
         [](const QJsonObject& b) {
             // The same id in another case is treated as another session. This holds even though
             // both spellings denote the same UUID.
             return QJsonObject{{"ok", true}, {"machine", b["machine"]}, {"cli", b["cli"]}, {"id", b["id"].toString().toUpper()}};
         },
         RuntimeLaunchService::unconfirmedRefusal()},
        {"no machine",
         [](const QJsonObject& b) { return QJsonObject{{"ok", true}, {"cli", b["cli"]}, {"id", b["id"]}}; },
         RuntimeLaunchService::unconfirmedRefusal()},
        {"refused with a text", [](const QJsonObject&) { return QJsonObject{{"ok", false}, {"error", "Quota reached"}}; },
         QString("Quota reached")},
        {"refused bare", [](const QJsonObject&) { return QJsonObject{{"ok", false}}; }, RuntimeLaunchService::unconfirmedRefusal()},
    };
    const RuntimeLaunchService runtime(client());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the demo's handler for this row. The handler refers to the row instead of
        // copying it, which works because the table lives until the end of the test.
        server().route("POST", kTrigger, [&](const SimRequest& r) { return SimResponse::json(c.answer(r.json().toObject())); });
        if (!c.refusal) {
            const RuntimeLaunchService::Result r = test::runTask(runtime.start(CLIKind("codex"), MachineID("workstation")));
            // A warning travels with a successful start and does not turn it into a failure. The
            // caller has to look for it in the result.
            EXPECT_EQ(r.warning, QString("Slow disk"));
            continue;
        }
        const APIError e = failureOf<APIError>(runtime.start(CLIKind("codex"), MachineID("workstation")));
        EXPECT_EQ(e.kind(), APIError::Case::transport);
        EXPECT_EQ(e.text(), *c.refusal);
    }
    // Without ok this is a decoding failure, while the bare ok false in the table gave the
    // unconfirmed sentence. The two must stay apart: one is an unreadable answer, the other a
    // clear no.
    scriptJson("POST", kTrigger, R"({"machine": "workstation"})");
    EXPECT_EQ(failureOf<APIError>(runtime.start(CLIKind("codex"), MachineID("workstation"))).kind(), APIError::Case::decoding);
}

// ---- Tail and kill --------------------------------------------------------------

TEST_F(LaunchServicesTest, TailOfADemoSessionAndRefusalsOfAnotherIdentity)
{
    const SessionAccessService access(client());
    // The last field is the title. It takes no part in the request: the path below and the kill
    // body both carry just machine, cli and id.
    const SessionAccessTarget target{MachineID("workstation"), CLIKind("codex"), "w-2291", "Speed up"};
    const SessionTailResponse tail = test::runTask(access.tail(target));
    EXPECT_EQ(tail.id, "w-2291");
    EXPECT_EQ(tail.source, SessionTailSource::pane);
    EXPECT_FALSE(tail.tail.isEmpty());

    const QString path = "/api/home/tail?machine=workstation&cli=codex&id=w-2291";
    // Each answer has all the fields needed for decoding and differs in one value: the case of the
    // id, ok, or the machine. The failure therefore comes from the identity check and not from the
    // parser.
    for (const char* answer : {
             R"({"ok": true, "machine": "workstation", "cli": "codex", "id": "W-2291", "source": "pane", "tail": "", "observedAt": "t"})",
             R"({"ok": false, "machine": "workstation", "cli": "codex", "id": "w-2291", "source": "pane", "tail": "", "observedAt": "t"})",
             R"({"ok": true, "machine": "server", "cli": "codex", "id": "w-2291", "source": "pane", "tail": "", "observedAt": "t"})"}) {
        SCOPED_TRACE(answer);
        scriptJson("GET", "/api/home/tail", answer);
        const APIError e = failureOf<APIError>(access.tail(target));
        // A mismatch is reported as a decoding error, not as a refusal, and the ok false answer
        // gets the same detail. Showing another session's output under this title would be worse
        // than showing none.
        EXPECT_EQ(e.kind(), APIError::Case::decoding);
        // The path in the message includes the query, so it names the session that was asked for.
        // The reason itself is kept apart in detail().
        EXPECT_EQ(e.errorDescription(), "Unexpected response shape from " + path + ".");
        EXPECT_EQ(e.detail(), "tail response identity did not match the requested session");
    }
    scriptJson("GET", "/api/home/tail", R"({"ok": true, "machine": "workstation"})");
    EXPECT_EQ(failureOf<APIError>(access.tail(target)).kind(), APIError::Case::decoding);
}

TEST_F(LaunchServicesTest, KillNeedsTheEchoAndPreservedHistory)
{
    const SessionAccessService access(client());
    const SessionAccessTarget target{MachineID("server"), CLIKind("codex"), "wk-release-notes", "Notes"};
    // The first kill goes through the demo and changes its state. The second one below depends on
    // that, so the two calls cannot be swapped or separated.
    const SessionKillResponse killed = test::runTask(access.kill(target));
    EXPECT_EQ(killed.preservedHistory, true);
    EXPECT_EQ(lastBody("/api/home/kill"), (QJsonObject{{"machine", "server"}, {"cli", "codex"}, {"id", "wk-release-notes"}}));
    // The demo session is no longer running: the server refuses a second kill.
    const SessionKillFailure again = failureOf<SessionKillFailure>(access.kill(target));
    EXPECT_EQ(again.errorDescription(), "The session is not running. (not_running)");

    // All four say ok true but prove too little: history not mentioned, history false, no machine,
    // and an id in other case. They end as APIError, while ok false gives a SessionKillFailure, so
    // a caller must be ready for both types.
    for (const char* answer : {R"({"ok": true, "machine": "server", "cli": "codex", "id": "wk-release-notes"})",
                               R"({"ok": true, "machine": "server", "cli": "codex", "id": "wk-release-notes", "preservedHistory": false})",
                               R"({"ok": true, "cli": "codex", "id": "wk-release-notes", "preservedHistory": true})",
                               R"({"ok": true, "machine": "server", "cli": "codex", "id": "WK-release-notes", "preservedHistory": true})"}) {
        SCOPED_TRACE(answer);
        scriptJson("POST", "/api/home/kill", answer);
        const APIError e = failureOf<APIError>(access.kill(target));
        EXPECT_EQ(e.errorDescription(), "Unexpected response shape from /api/home/kill.");
        EXPECT_EQ(e.detail(), "kill success omitted identity or preservedHistory=true");
    }
    scriptJson("POST", "/api/home/kill", R"({"ok": false, "error": "Busy", "code": "E7"})");
    // The code is put in brackets after the server's text, "Busy" and "E7" becoming "Busy (E7)".
    // With neither given, the stock sentence stands alone and no empty brackets appear.
    EXPECT_EQ(failureOf<SessionKillFailure>(access.kill(target)).errorDescription(), "Busy (E7)");
    scriptJson("POST", "/api/home/kill", R"({"ok": false})");
    EXPECT_EQ(failureOf<SessionKillFailure>(access.kill(target)).errorDescription(), "The session could not be killed.");
}

// ---- Deletion -------------------------------------------------------------------

TEST_F(LaunchServicesTest, DeleteReportsWhetherItStoppedTheSessionFirst)
{
    const SessionDeletionService deletion(client());
    // The result says whether a running session was stopped first, not whether the deletion
    // worked. Failures come as exceptions, so the false further down is also a successful delete.
    EXPECT_TRUE(test::runTask(deletion.deleteSession(MachineID("server"), CLIKind("claude"), "s-api-rate")));
    // stopFirst is part of the body though the caller did not ask for it. Anyone calling this on a
    // running session must expect it to be ended.
    EXPECT_EQ(lastBody("/api/home/delete-saved"),
              (QJsonObject{{"machine", "server"}, {"cli", "claude"}, {"id", "s-api-rate"}, {"stopFirst", true}}));
    EXPECT_FALSE(test::runTask(deletion.deleteSession(MachineID("studio-mac"), CLIKind("claude"), "s-notarize")));
    // Gone now: the demo refuses it with its own text.
    EXPECT_EQ(failureOf<APIError>(deletion.deleteSession(MachineID("studio-mac"), CLIKind("claude"), "s-notarize")).text(),
              "No such saved session.");
}

TEST_F(LaunchServicesTest, DeleteWithoutBackupOrEchoIsNeverReportedDone)
{
    const SessionDeletionService deletion(client());
    const QString owner = SessionDeletionService::unconfirmedRefusal();
    // The first four rows say ok true and are still refused: no backup mentioned, backup false,
    // another id, and no cli. A deletion that cannot be shown to have a backup of this session
    // must not look finished.
    const struct {
        const char* answer;
        QString text;
    } cases[] = {
        {R"({"ok": true, "machine": "server", "cli": "codex", "id": "s1"})", owner},
        {R"({"ok": true, "machine": "server", "cli": "codex", "id": "s1", "backupCreated": false, "error": "Disk full"})", "Disk full"},
        {R"({"ok": true, "machine": "server", "cli": "codex", "id": "s2", "backupCreated": true})", owner},
        {R"({"ok": true, "machine": "server", "id": "s1", "backupCreated": true})", owner},
        {R"({"ok": false, "error": "Locked"})", "Locked"},
        {R"({"ok": false, "error": ""})", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        scriptJson("POST", "/api/home/delete-saved", c.answer);
        const APIError e = failureOf<APIError>(deletion.deleteSession(MachineID("server"), CLIKind("codex"), "s1"));
        EXPECT_EQ(e.kind(), APIError::Case::transport);
        // The text of the answer comes first and the service's own sentence fills in when there is
        // none. An empty error text counts as given: the last row expects "" and not the stock
        // sentence.
        EXPECT_EQ(e.text(), c.text);
    }
    scriptJson("POST", "/api/home/delete-saved", R"({"ok": true, "machine": "server", "cli": "codex", "id": "s1", "backupCreated": true})");
    // This answer confirms everything but does not mention stopping, and that is read as false. An
    // older or terser server thus does not claim a stop that nobody reported.
    EXPECT_FALSE(test::runTask(deletion.deleteSession(MachineID("server"), CLIKind("codex"), "s1")));
    // A confirmed backup without ok is not enough. The answer fails to decode, so the caller
    // learns that the outcome is unknown.
    scriptJson("POST", "/api/home/delete-saved", R"({"backupCreated": true})");
    EXPECT_EQ(failureOf<APIError>(deletion.deleteSession(MachineID("server"), CLIKind("codex"), "s1")).kind(),
              APIError::Case::decoding);
}

// ---- Resume preflight -----------------------------------------------------------

TEST_F(LaunchServicesTest, ResumeInPlaceIsATriggerWithoutACLIRead)
{
    const SessionResumePreflight preflight(client());
    // Source and destination are the same machine, so the resume goes through the trigger route
    // and the transfer route is not needed.
    const TriggerResponse answer = test::runTask(
        preflight.resume(CLIKind("claude"), "s-onboarding", MachineID("workstation"), MachineID("workstation")));
    EXPECT_EQ(answer.liveRuntime, true);
    // No list is read because the session stays where it is. The surface value in the body below
    // is added by the preflight, since the caller passes none.
    EXPECT_EQ(hits("/api/home/clis"), 0);
    EXPECT_EQ(lastBody(kTrigger), (QJsonObject{{"machine", "workstation"}, {"action", "resume"}, {"cli", "claude"},
                                               {"id", "s-onboarding"}, {"surface", "app"}}));
}

TEST_F(LaunchServicesTest, PreflightSentencesForEveryRefusal)
{
    const SessionResumePreflight preflight(client());
    const MachineID lab("win-lab");
    const MachineID ws("workstation");
    // The expected sentences are built from displayName(), so a change of a machine's or CLI's
    // label does not break them. In the first row the CLI is listed as available and resumable,
    // and the pending mark still stops the resume.
    const struct {
        const char* name;
        CLIKind cli;
        MachineID destination;
        const char* scripted; // null: the demo's list
        QString sentence;
    } cases[] = {
        {"still reading", CLIKind("claude"), ws, R"({"ok": true, "pending": true, "clis": [{"key": "claude", "name": "C", "available": true, "resumable": true}]})",
         "Still reading the installed CLIs on " + ws.displayName() + ". Try again in a moment."},
        {"not resumable", CLIKind("opencode"), ws, nullptr,
         CLIKind("opencode").displayName() + " is not available for resume on " + ws.displayName() + "."},
        {"not listed", CLIKind("gemini"), lab, nullptr,
         CLIKind("gemini").displayName() + " is not available for resume on " + lab.displayName() + "."},
        {"waits on Windows", CLIKind("claude"), lab, nullptr,
         CLIKind("claude").displayName() + ": Launch on Windows waits for a terminal-service update."},
        {"unknown machine named by its id", CLIKind("claude"), MachineID("attic-pi"), R"({"ok": true, "clis": []})",
         CLIKind("claude").displayName() + " is not available for resume on attic-pi."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows with a null pointer need the demo's list, so a scripted list must be used up by its
        // own row. That holds as long as the check reads the list once for each resume.
        if (c.scripted) scriptJson("GET", "/api/home/clis", c.scripted);
        // Taken anew for each row, so the comparison below shows which row sent a transfer. A
        // total checked after the loop could not tell.
        const int transfersBefore = hits("/api/home/sessions/transfer-resume");
        const APIError e = failureOf<APIError>(preflight.resume(c.cli, "s1", MachineID("server"), c.destination));
        EXPECT_EQ(e.errorDescription(), "Network error: " + c.sentence);
        EXPECT_EQ(hits("/api/home/sessions/transfer-resume"), transfersBefore) << "a refused check sends no resume";
    }
    // Without "launchable" the same entry passes.
    scriptJson("GET", "/api/home/clis", R"({"ok": true, "clis": [{"key": "claude", "name": "C", "available": true, "resumable": true}]})");
    // The check is called by itself here, so nothing is moved. It uses the same CLI and machine as
    // the refused Windows row, which leaves the list entry as the cause of the different outcome.
    EXPECT_NO_THROW(test::runTask(preflight.check(CLIKind("claude"), "s1", MachineID("server"), lab)));
}

TEST_F(LaunchServicesTest, TransferIsAcceptedOnlyWithTheDestinationsEcho)
{
    const SessionResumePreflight preflight(client());
    const MachineID lab("win-lab");
    const TriggerResponse moved = test::runTask(preflight.resume(CLIKind("codex"), "s-logrotate", MachineID("server"), lab));
    EXPECT_EQ(moved.machine, QString("win-lab"));
    // The body names both machines as nested objects, unlike the flat machine key of a trigger.
    // Swapping from and to would ask the wrong machine to give up the session.
    EXPECT_EQ(lastBody("/api/home/sessions/transfer-resume"),
              (QJsonObject{{"from", QJsonObject{{"machine", "server"}}}, {"to", QJsonObject{{"machine", "win-lab"}}},
                           {"cli", "codex"}, {"id", "s-logrotate"}}));

    // To the home server no CLI list is read.
    const int reads = hits("/api/home/clis");
    // The count is compared with the one taken just before, because the first transfer in this
    // test has already read the list for the Windows machine.
    test::runTask(preflight.resume(CLIKind("codex"), "w-2291", MachineID("workstation"), MachineID("server")));
    EXPECT_EQ(hits("/api/home/clis"), reads);

    const QString unconfirmed = lab.displayName() + " did not confirm the same live conversation.";
    // The first row echoes the source, not the destination, and the second lacks liveRuntime, so
    // neither proves that the conversation now runs on the target. Here message is not shown to
    // the user, whereas a refused trigger falls back to it; error alone replaces the sentence.
    const struct {
        const char* answer;
        QString text;
    } cases[] = {
        {R"({"ok": true, "liveRuntime": true, "machine": "server", "cli": "codex", "id": "s-logrotate"})", unconfirmed},
        {R"({"ok": true, "machine": "win-lab", "cli": "codex", "id": "s-logrotate"})", unconfirmed},
        {R"({"ok": false, "message": "Moving failed"})", unconfirmed},
        {R"({"ok": false, "error": "No space on Windows lab"})", "No space on Windows lab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        scriptJson("POST", "/api/home/sessions/transfer-resume", c.answer);
        // Each row passes the CLI check against the demo's list first, so the scripted transfer
        // answer is what decides the result.
        EXPECT_EQ(failureOf<APIError>(preflight.resume(CLIKind("codex"), "s-logrotate", MachineID("server"), lab)).text(), c.text);
    }
}

} // namespace
