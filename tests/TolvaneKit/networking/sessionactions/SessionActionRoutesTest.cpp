// Trigger, restart, resume-on-restart and live-task routes against the
// stand-in server's demo routes, with good answers and wrongly shaped ones.
#include "TolvaneKit/models/sessionactions/LiveTask.h"
#include "TolvaneKit/models/sessionactions/ResumeOnRestartRoutes.h"
#include "TolvaneKit/models/sessionactions/SessionRestartAvailability.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/FixtureAuth.h"
#include "TolvaneKit/networking/sessionactions/TriggerCall.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "homesim/demo/SessionActionsDemo.h"
#include "tests/support/HomesimFixture.h"
#include "tests/support/RunTask.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace tolvane;
using homesim::SimRequest;
using homesim::SimResponse;

namespace {

using Action = TriggerRequest::Action;

class SessionActionRoutesTest : public test::HomesimTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the demo routes are then added to its server.
        HomesimTest::SetUp();
        session = std::make_unique<URLSession>();
        // Every request counts as signed in here; the demo's sign-in is tested with the fleet.
        homesim::installSessionActionsDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
    }

    // Each call returns a new client that borrows the fixture's session by raw pointer, so the
    // session has to stay alive while a request runs.
    APIClient client() const { return APIClient(baseUrl(), std::make_shared<FixtureAuth>(), session.get(), nullptr, false); }

    TriggerResponse trigger(const TriggerRequest& request)
    {
        // The client is a named local so that it outlives the task, which is not finished until
        // runTask returns.
        const APIClient api = client();
        auto task = TriggerCall::send(api, request);
        return test::runTask(std::move(task));
    }

    // Runs a trigger that is expected to fail and hands back its APIError for inspection. An
    // exception of another type is not caught here and fails the test through GoogleTest.
    APIError triggerFailure(const TriggerRequest& request)
    {
        try {
            trigger(request);
            // ADD_FAILURE records the failure without leaving the function, so control falls
            // through to the placeholder return at the end.
            ADD_FAILURE() << "the trigger was accepted";
        } catch (const APIError& e) {
            return e;
        }
        // Reached only when nothing was thrown. The test is already marked as failed by then, and
        // the value merely satisfies the return type.
        return APIError::cancelled();
    }

    // Sends a GET and decodes the reply as T. A reply that does not fit T surfaces as a thrown
    // APIError, which is why the failing cases wrap this call in failureOf.
    template <class T> T get(const Endpoint& route)
    {
        const APIClient api = client();
        auto task = api.get<T>(route);
        return test::runTask(std::move(task));
    }

    template <class T> T post(const Endpoint& route, QByteArray body)
    {
        // As in get, the client must stay alive until the task has finished.
        const APIClient api = client();
        auto task = api.post<T>(route, std::move(body));
        return test::runTask(std::move(task));
    }

    // Takes a callable rather than a result, so that the request runs inside the try block and its
    // exception can be caught here.
    template <class F> static APIError failureOf(F&& f)
    {
        try {
            f();
            ADD_FAILURE() << "no failure";
        } catch (const APIError& e) {
            return e;
        }
        return APIError::cancelled();
    }

    std::unique_ptr<URLSession> session;
};

// Builds a resume request with no directory. The missing value leaves no "dir" key in the body,
// while the surface is sent as "app".
TriggerRequest resume(const char* machine, const char* cli, const char* id)
{
    return TriggerRequest{MachineID(machine), Action::resume, CLIKind(cli), QString(id), std::nullopt,
                          TriggerRequest::Surface::app};
}

} // namespace

TEST_F(SessionActionRoutesTest, ATriggerIsSentAsJSONAndAConfirmedResumeIsAccepted)
{
    const TriggerResponse accepted = trigger(resume("studio-mac", "codex", "sa-locked-0e3f"));
    EXPECT_EQ(accepted.liveRuntime, true);
    EXPECT_EQ(accepted.id, QString("sa-locked-0e3f"));
    const QList<SimRequest> sent = server().requestsTo("/api/home/trigger");
    // Fatal on purpose, since the lines below index the first request.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    // The comparison is byte for byte, so key order and the absence of spaces count. The keys are
    // not alphabetical, which is the order a QJsonObject would give them, so building the body
    // through one would break this check.
    EXPECT_EQ(sent[0].body,
              QByteArray(R"({"machine":"studio-mac","action":"resume","cli":"codex","id":"sa-locked-0e3f","surface":"app"})"));

    // A new session has a directory but no id or surface. The two absent values must vanish from
    // the body instead of appearing as null, and Action::new_ is written as "new".
    const TriggerRequest fresh{MachineID::server(), Action::new_, CLIKind::claude(), std::nullopt, QString("/srv"), std::nullopt};
    EXPECT_EQ(trigger(fresh).ok, true);
    EXPECT_EQ(server().requestsTo("/api/home/trigger").last().body,
              QByteArray(R"({"machine":"server","action":"new","cli":"claude","dir":"/srv"})"));
}

TEST_F(SessionActionRoutesTest, ResumeRepliesThatDoNotConfirmTheSessionAreRefused)
{
    const TriggerRequest request = resume("studio-mac", "codex", "s-9");
    // One text covers all three echoes below, and it names the session from the request.
    const QString refusal = QString::fromUtf8("Resume refused: owner did not confirm fresh live runtime for session s-9.");
    // All three replies say ok, yet none confirms the resume. The first spells the machine
    // "Studio-Mac" where "studio-mac" was asked for, so the match is case-sensitive; the second
    // lacks the CLI; the third lacks liveRuntime, and its "error" text is ignored.
    const QJsonObject echoes[] = {
        {{"ok", true}, {"liveRuntime", true}, {"id", "s-9"}, {"machine", "Studio-Mac"}, {"cli", "codex"}},
        {{"ok", true}, {"liveRuntime", true}, {"id", "s-9"}, {"machine", "studio-mac"}},
        {{"ok", true}, {"id", "s-9"}, {"machine", "studio-mac"}, {"cli", "codex"}, {"error", "not used"}},
    };
    for (const QJsonObject& echo : echoes) {
        // A script given without a count answers one request, so each round needs its own. That is
        // also why the last check of this test reaches the demo again.
        server().script("POST", "/api/home/trigger", SimResponse::json(echo));
        const APIError e = triggerFailure(request);
        // Refusals are reported under the transport kind, which is where the "Network error: "
        // prefix comes from. The echo is printed on failure to show which round it was.
        EXPECT_EQ(e.kind(), APIError::Case::transport) << QJsonDocument(echo).toJson().toStdString();
        EXPECT_EQ(e.errorDescription(), QStringLiteral("Network error: ") + refusal);
    }

    // An empty object counts as a refusal with a fixed text, because it lacks "ok" but has no
    // field of the wrong type. When the server sends a message with its refusal, as in the next
    // case, that message is used.
    server().script("POST", "/api/home/trigger", SimResponse::json(QJsonObject{}));
    EXPECT_EQ(triggerFailure(request).errorDescription(), "Network error: trigger refused");
    server().script("POST", "/api/home/trigger", SimResponse::json(QJsonObject{{"ok", false}, {"message", "Machine asleep"}}));
    EXPECT_EQ(triggerFailure(request).errorDescription(), "Network error: Machine asleep");

    // A reply of the wrong shape is the client's decoding error, never a refusal.
    server().script("POST", "/api/home/trigger",
                    SimResponse::json(QJsonObject{{"ok", true}, {"liveRuntime", "yes"}, {"id", "s-9"},
                                                  {"machine", "studio-mac"}, {"cli", "codex"}}));
    EXPECT_EQ(triggerFailure(request).kind(), APIError::Case::decoding);
    server().script("POST", "/api/home/trigger", SimResponse::text("not json"));
    EXPECT_EQ(triggerFailure(request).kind(), APIError::Case::decoding);
    // An HTTP error keeps its own kind, so callers can tell a failing server from a refused
    // trigger.
    server().script("POST", "/api/home/trigger", SimResponse::error(500, "broken"));
    EXPECT_EQ(triggerFailure(request).kind(), APIError::Case::httpStatus);
    // The demo itself refuses a disconnected machine with its own text.
    EXPECT_EQ(triggerFailure(resume("build-box", "codex", "x")).errorDescription(), "Network error: Build box is disconnected.");
}

TEST_F(SessionActionRoutesTest, RestartAvailabilityAndProgress)
{
    const auto codex = get<SessionRestartAvailability>(Endpoint::sessionRestartCapability("server", "codex"));
    EXPECT_TRUE(codex.supported);
    EXPECT_EQ(codex.updateVersion(), QString("0.10.0"));
    // An unsupported CLI is a normal, decodable answer that carries a reason, not an error.
    const auto gemini = get<SessionRestartAvailability>(Endpoint::sessionRestartCapability("workstation", "gemini"));
    EXPECT_EQ(gemini.unsupportedReason(), QString("This CLI cannot be restarted in place."));

    // Polling walks the steps of a restart in flight, then reports it back online.
    SessionRestartAvailability::InFlight shown{QString::fromUtf8("Restarting…"), std::nullopt};
    QStringList labels;
    for (int i = 0; i < 7; ++i) {
        // Each poll passes the previous view into inFlight and keeps the result for the next
        // round. The demo moves on by one step per read, so seven polls give five working steps,
        // then "Restarted", then "Back online"; another loop count would no longer match the list
        // below.
        shown = get<SessionRestartAvailability>(Endpoint::sessionRestartProgress("server", "codex", "sa-working-4c1e"))
                    .inFlight(shown);
        labels.append(shown.label);
    }
    EXPECT_EQ(labels, (QStringList{QString::fromUtf8("Checking the session…"), QString::fromUtf8("Backing up the conversation…"),
                                   QString::fromUtf8("Stopping the session…"), QString::fromUtf8("Starting it again…"),
                                   QString::fromUtf8("Waiting for it to answer…"), "Restarted", "Back online"}));
    EXPECT_EQ(shown.percent, 100);

    // "supported" alone does not make a valid availability reply. The missing part is a decoding
    // error and is not filled with a default.
    server().script("GET", "/api/home/sessions/restart", SimResponse::json(QJsonObject{{"supported", true}}));
    const APIError noBehind = failureOf([&] { get<SessionRestartAvailability>(Endpoint::sessionRestartCapability("server", "codex")); });
    EXPECT_EQ(noBehind.kind(), APIError::Case::decoding);
}

TEST_F(SessionActionRoutesTest, ResumeOnRestartListSetAndResumeNow)
{
    const auto list = get<ResumeOnRestartListResponse>(Endpoint::resumeOnRestart());
    // failure() is empty on success. The check is fatal because the records are of no use after a
    // refused list.
    ASSERT_EQ(list.failure(), std::nullopt);
    const QList<SessionResumeOnRestart> records = list.sessionsOrEmpty();
    ASSERT_EQ(records.size(), 4);
    QStringList states;
    // The state text can have several parts joined by " · ", and only the part before the first
    // separator is compared. A text without the separator is kept whole.
    for (const SessionResumeOnRestart& r : records) states.append(r.stateText().section(QString::fromUtf8(" · "), 0, 0));
    EXPECT_EQ(states, (QStringList{"Resumed after restart", "Paused, closed by you", "Paused, the session exited",
                                   "Could not resume: the conversation file is locked"}));

    const auto resumed = post<ResumeOnRestartResponse>(Endpoint::resumeOnRestartNow(),
                                                       ResumeNowRequest{"workstation", "claude", "sa-waiting-19de"}.toJsonBytes());
    // The argument is the fallback text for a refusal that brings no text of its own; no value
    // here means the resume went through.
    EXPECT_EQ(resumed.failure(ResumeOnRestartResponse::resumeFailureText()), std::nullopt);
    EXPECT_EQ(resumed.resumeOnRestart->state, ResumeOnRestartState::ok);
    // A session without a mark is refused inside a decodable reply, so post returns normally and
    // the server's text comes out of failure() instead of an exception.
    const auto missing = post<ResumeOnRestartResponse>(Endpoint::resumeOnRestartNow(),
                                                       ResumeNowRequest{"server", "claude", "nope"}.toJsonBytes());
    EXPECT_EQ(missing.failure(ResumeOnRestartResponse::resumeFailureText()),
              QString("That session has no resume-on-restart mark."));

    const auto off = post<ResumeOnRestartResponse>(Endpoint::resumeOnRestart(),
                                                   SetResumeOnRestartRequest{"server", "codex", "sa-working-4c1e", false}.toJsonBytes());
    EXPECT_EQ(off.resumeOnRestart->enabled, false);
    // A record that is switched off shows no badge at all, rather than an empty one.
    EXPECT_EQ(off.resumeOnRestart->badgeText(), std::nullopt);
    EXPECT_EQ(server().requestsTo("/api/home/sessions/resume-on-restart").last().body,
              QByteArray(R"({"machine":"server","cli":"codex","id":"sa-working-4c1e","enabled":false})"));
    // Reads the list again to see that the change was stored and not merely echoed. The check
    // looks at the first record, so it depends on the demo listing the changed session first.
    const auto again = get<ResumeOnRestartListResponse>(Endpoint::resumeOnRestart());
    EXPECT_EQ(again.sessionsOrEmpty().first().enabled, false) << "the demo keeps the change";

    // One malformed record fails the whole list; a missing "ok" too.
    server().script("GET", "/api/home/sessions/resume-on-restart",
                    SimResponse::json(QJsonObject{{"ok", true},
                                                  {"sessions", QJsonArray{QJsonObject{{"id", "a"}}, QJsonObject{{"enabled", "yes"}}}}}));
    EXPECT_EQ(failureOf([&] { get<ResumeOnRestartListResponse>(Endpoint::resumeOnRestart()); }).kind(), APIError::Case::decoding);
    server().script("GET", "/api/home/sessions/resume-on-restart", SimResponse::json(QJsonObject{{"sessions", QJsonArray{}}}));
    EXPECT_EQ(failureOf([&] { get<ResumeOnRestartListResponse>(Endpoint::resumeOnRestart()); }).kind(), APIError::Case::decoding);
    // With "ok" present and false the reply decodes, and the refusal shows up through failure()
    // with its fallback text. That differs from the case above, where a missing "ok" throws.
    server().script("GET", "/api/home/sessions/resume-on-restart", SimResponse::json(QJsonObject{{"ok", false}}));
    EXPECT_EQ(get<ResumeOnRestartListResponse>(Endpoint::resumeOnRestart()).failure(),
              QString("Resume on restart could not be loaded."));
}

TEST_F(SessionActionRoutesTest, LiveTaskIsConfirmedOnlyOnAnExactDeliveredStatus)
{
    const LiveTaskRequest request{MachineID::server(), CLIKind::claude(), "Audit the cron jobs", QString("/srv")};
    const auto started = post<LiveTaskResponse>(Endpoint::homeAssignLive(), request.toJsonBytes());
    // Confirmation is a separate question from decoding: a reply can be well formed and still
    // leave the delivery unconfirmed, as the next case shows.
    EXPECT_TRUE(started.isDeliveryConfirmed());
    EXPECT_EQ(started.session.title, QString("Audit the cron jobs"));

    // Both scripted replies below share this session, so they differ only in the receipt.
    const QJsonObject session{{"machine", "server"}, {"cli", "claude"}, {"id", "s"}};
    // The status "Delivered" has a capital D, and that alone is enough to leave the task
    // unconfirmed although "ok" is true.
    server().script("POST", "/api/home/assign-live",
                    SimResponse::json(QJsonObject{{"ok", true}, {"session", session},
                                                  {"receipt", QJsonObject{{"status", "Delivered"}, {"clientEventId", "e"}}}}));
    EXPECT_FALSE(post<LiveTaskResponse>(Endpoint::homeAssignLive(), request.toJsonBytes()).isDeliveryConfirmed());
    // Without any receipt the reply no longer decodes, so the caller gets an error rather than an
    // unconfirmed task.
    server().script("POST", "/api/home/assign-live", SimResponse::json(QJsonObject{{"ok", true}, {"session", session}}));
    EXPECT_EQ(failureOf([&] { post<LiveTaskResponse>(Endpoint::homeAssignLive(), request.toJsonBytes()); }).kind(),
              APIError::Case::decoding);
}
