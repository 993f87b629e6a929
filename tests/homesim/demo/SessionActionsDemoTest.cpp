// The demo fleet's session actions: rows in every activity state with restart
// and resume-on-restart records, behind the fleet's sign-in.
#include "support/HomesimFixture.h"

#include "TolvaneKit/models/sessionactions/SessionRestartPresentation.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "homesim/DemoFleet.h"
#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

namespace tolvane::test {
namespace {

using homesim::DemoFleet;

// Sends requests to the demo fleet with and without a sign-in and checks the answers as raw JSON
// and through the kit's decoders. One test decodes the session search and gathers the states,
// labels and restart records found in its rows. Another sends a list of routes twice, first as a
// stranger and then signed in. The last posts bodies of the wrong shape, then starts a live task
// and looks for its id in a new search. The class adds nothing to its base and only gives these
// tests their own suite name.
class SessionActionsDemoTest : public DemoFleetTest {
};

} // namespace

TEST_F(SessionActionsDemoTest, SessionSearchHoldsEveryActivityStateAndRestartRecord)
{
    const Reply reply = signedIn("GET", "/api/home/session-search?showWorkersAndAutomation=1&all=1");
    ASSERT_EQ(reply.status, 200);
    const FleetSessionSearchResponse answer = FleetSessionSearchResponse::fromBytes(reply.body);
    const QJsonArray sent = reply.json().toObject().value("sessions").toArray();
    // A row lost in decoding would leave fewer sessions than the raw array holds, so a gap in the
    // sets below can be told from a decoding loss.
    EXPECT_EQ(answer.sessions.size(), sent.size()) << "every demo row decodes";

    QSet<QString> labels;
    QSet<QString> states;
    QSet<QString> restartStates;
    QSet<QString> resumeStates;
    // Sets ignore order and repeats, so several rows may share a state. Comparing whole sets still
    // fails on a missing state as well as on an unexpected one.
    for (const FleetSearchSession& row : answer.sessions) {
        if (row.activity) {
            states.insert(SessionActivity::toString(row.activity->state));
            labels.insert(row.activity->railLabel());
        }
        if (row.restart) {
            restartStates.insert(row.restart->state);
            EXPECT_TRUE(SessionRestartPresentation::rowMessage(row.restart, row.displayTitle()));
        }
        // Only records that would show a badge count here. One with a badge but no state is
        // entered as unknown rather than skipped.
        if (row.resumeOnRestart && row.resumeOnRestart->badgeText())
            resumeStates.insert(ResumeOnRestartStates::toString(row.resumeOnRestart->state.value_or(ResumeOnRestartState::unknown)));
    }
    EXPECT_EQ(states, (QSet<QString>{"working", "idle", "waiting", "waiting_on_helpers", "locked", "disconnected", "failed",
                                     "unknown"}));
    EXPECT_TRUE(labels.contains("Waiting on helpers (3)"));
    // The rail label shortens a long failure text, even inside a word: here 27 characters of it
    // are kept, followed by the ellipsis.
    EXPECT_TRUE(labels.contains(QString::fromUtf8("Failed · Out of memory while buildin…")));
    EXPECT_EQ(restartStates, (QSet<QString>{"failed", "still_starting", "restarting"}));
    EXPECT_EQ(resumeStates, (QSet<QString>{"ok", "paused", "resume_failed"}));
}

TEST_F(SessionActionsDemoTest, RoutesNeedTheSignIn)
{
    const QList<QPair<QByteArray, QString>> routes = {
        {"POST", "/api/home/trigger"},
        {"GET", "/api/home/sessions/restart?machine=server&cli=codex"},
        {"GET", "/api/home/sessions/resume-on-restart"},
        {"POST", "/api/home/sessions/resume-on-restart"},
        {"POST", "/api/home/sessions/resume-on-restart/resume-now"},
        {"POST", "/api/home/assign-live"},
    };
    for (const auto& [method, path] : routes) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(send(method, path, "{}", {{"Content-Type", "application/json"}}).status, 401);
        // An empty object lacks fields that some of these routes require, so a signed-in request
        // may still get a 400. Only a 401 would mean that the sign-in was not accepted.
        EXPECT_NE(signedIn(method, path, "{}").status, 401);
    }
}

TEST_F(SessionActionsDemoTest, MalformedBodiesAreRefusedWithAMessage)
{
    const Reply trigger = signedIn("POST", "/api/home/trigger", R"({"machine":"server","action":"launch","cli":"codex"})");
    EXPECT_EQ(trigger.status, 400);
    EXPECT_EQ(trigger.json().toObject().value("ok"), QJsonValue(false));
    EXPECT_EQ(signedIn("POST", "/api/home/trigger", "not json").status, 400);
    EXPECT_EQ(signedIn("POST", "/api/home/assign-live", R"({"machine":"server","cli":"codex"})").status, 400);
    // All the fields are present, but "enabled" is the string "on" instead of a boolean, and it is
    // not converted.
    EXPECT_EQ(signedIn("POST", "/api/home/sessions/resume-on-restart", R"({"machine":"server","cli":"codex","id":"a","enabled":"on"})").status,
              400);
    EXPECT_EQ(signedIn("GET", "/api/home/sessions/restart?machine=server").status, 400);

    // A live task shows up in the session search as a live row.
    const Reply started = signedIn("POST", "/api/home/assign-live", R"({"machine":"server","cli":"codex","prompt":"Ship it\nnow"})");
    ASSERT_EQ(started.status, 200);
    const QString id = started.json().toObject().value("session").toObject().value("id").toString();
    const Reply search = signedIn("GET", "/api/home/session-search");
    // The JSON escape in the prompt decodes to a line break, and the row's title is the first line
    // alone: "Ship it\nnow" gives "Ship it". Matching the id too keeps another row with that title
    // from passing.
    bool found = false;
    for (const QJsonValue& row : search.json().toObject().value("sessions").toArray())
        found = found || (row.toObject().value("id").toString() == id && row.toObject().value("title").toString() == "Ship it");
    EXPECT_TRUE(found);
}

} // namespace tolvane::test
