// The demo fleet's session extras behind the fleet's sign-in: usage figures
// for every demo session that has them, a RUDEZ state with choices, the
// OpenCode controls, a fleet update that finishes, and chat transcripts.
#include "support/HomesimFixture.h"

#include "TolvaneKit/models/chat/ChatSessionDetail.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/cli/CLIUpdateOperationResponse.h"
#include "TolvaneKit/models/opencode/OpenCodeControls.h"
#include "TolvaneKit/models/organizer/SessionTags.h"
#include "TolvaneKit/models/recordings/RecordingsResponse.h"
#include "TolvaneKit/models/rudez/SessionRudez.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "TolvaneKit/models/sessions/HomeSessionsResponse.h"
#include "TolvaneKit/models/usage/SessionUsage.h"
#include "homesim/DemoFleet.h"
#include "homesim/demo/TagsUsageDemo.h"
#include "homesim/demo/TerminalDemo.h"
#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

namespace tolvane::test {
namespace {

using homesim::DemoFleet;

// Reads the demo fleet's session extras through the kit's models, so a test fails if either the
// served JSON or its decoding is off. The usage test takes its sessions from the search fixture
// and asks the server about each. The RUDEZ, update and OpenCode tests change something first and
// then check the answer, with a later read where the state has to last. The query helper builds
// the three-part session key that several routes share.
class TagsUsageDemoTest : public DemoFleetTest {
protected:
    // Encodes the values so that characters with a meaning in a URL cannot split the query. The
    // result has no leading "?", which callers add themselves.
    static QString query(const QString& machine, const QString& cli, const QString& id)
    {
        QUrlQuery q;
        q.addQueryItem("machine", machine);
        q.addQueryItem("cli", cli);
        q.addQueryItem("id", id);
        return q.toString(QUrl::FullyEncoded);
    }
};

TEST_F(TagsUsageDemoTest, RoutesNeedTheSignIn)
{
    // The ids here need not exist: the sign-in is checked first, so the answer is 401 and not 404.
    for (const char* path : {"/api/home/session-rudez?machine=server&cli=claude&id=x",
                             "/api/home/sessions/usage?machine=server&cli=claude&id=x", "/api/recordings",
                             "/api/cli-settings", "/api/home/opencode/sessions/oc-118/commands",
                             "/chat/api/sessions/s-api-rate", "/api/home/sessions?machine=server&cli=codex"})
        EXPECT_EQ(get(QString::fromLatin1(path)).status, 401) << path;
}

TEST_F(TagsUsageDemoTest, EveryDemoSessionHasUsageThatValidates)
{
    // Takes the rows straight from the fixture, so the loop covers the demo's own sessions without
    // depending on the search route.
    const auto search = FleetSessionSearchResponse::fromJson(DemoFleet::fixture(QStringLiteral("session-search")), {});
    int withFigures = 0;
    for (const auto& row : search.sessions) {
        // The same target builds the query and validates the answer, which ties the figures to the
        // session that was asked about.
        const SessionConversationTarget target{row.machine.rawValue, row.cli.rawValue, row.sessionID};
        const Reply reply = signedIn("GET", "/api/home/sessions/usage?" + query(target.machine, target.cli, target.id));
        ASSERT_EQ(reply.status, 200);
        const auto usage = SessionUsageResponse::fromJson(reply.json(), {}).validated(target);
        // A session without usable figures still answers 200 and is just not counted. The exact
        // total below catches both lost and unexpected figures.
        if (usage) ++withFigures;
    }
    EXPECT_EQ(withFigures, 5);
    const auto target = SessionConversationTarget{"server", "claude", "5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11"};
    const auto first = SessionUsageResponse::fromJson(
        signedIn("GET", "/api/home/sessions/usage?" + query(target.machine, target.cli, target.id)).json(), {})
                           .validated(target);
    ASSERT_TRUE(first);
    // The summary joins tokens, cost and context use with middle dots. The last part stands for
    // about 64K of a 200K context: 0.32 x 200 = 64.
    EXPECT_EQ(first->summary(), QString::fromUtf8("1.2M tokens \u00B7 ~$13 API value \u00B7 32% of 200K"));
}

TEST_F(TagsUsageDemoTest, RudezStateWithChoicesAndChanges)
{
    const QString path = "/api/home/session-rudez?" + query("workstation", "codex", "w-2291");
    const auto linked = SessionRudezState::fromJson(signedIn("GET", path).json(), {});
    // The link is optional and is dereferenced in the lines below, so the test stops here if it is
    // absent.
    ASSERT_TRUE(linked.rudez);
    EXPECT_TRUE(linked.rudez->hasLink());
    EXPECT_EQ(linked.clis.size(), 3);
    EXPECT_FALSE(linked.sessions.isEmpty());
    // The linked RUDEZ is not among the offered sessions: it comes first.
    EXPECT_EQ(SessionRudezDefaults::connectChoices(linked).first().sessionID, "rz-resizer");

    // Connects to the first offered session. The current link is not among those offered, so the
    // change is sure to be visible.
    const SessionRudezRequest connect(SessionTagIdentity{"workstation", "codex", "w-2291"},
                                      SessionRudezChange::connect(linked.sessions.first()));
    // The PUT goes to the route without a query; the request body carries the session's identity.
    const auto connected = SessionRudezState::fromJson(signedIn("PUT", "/api/home/session-rudez", connect.toJson()).json(), {});
    EXPECT_EQ(connected.rudez->id, linked.sessions.first().sessionID);
    EXPECT_EQ(connected.rudez->title, linked.sessions.first().title);
    // A fresh read shows that the server stored the change and did not merely echo the request.
    const auto reread = SessionRudezState::fromJson(signedIn("GET", path).json(), {});
    EXPECT_EQ(reread.rudez, connected.rudez);
}

TEST_F(TagsUsageDemoTest, TagsWithLimitsAndServerReads)
{
    const auto tags = SessionTagIndex::fromJson(signedIn("GET", "/api/home/session-tags").json(), {});
    ASSERT_TRUE(tags.limits);
    EXPECT_EQ(tags.limits->maxUserTags, 5);

    const auto history = HomeSessionsResponse::fromJson(signedIn("GET", "/api/home/sessions?machine=server&cli=codex").json(), {});
    // A lower bound, so further server sessions in the demo do not break the test.
    EXPECT_GE(history.sessions.size(), 2);
    const auto recordings = RecordingsResponse::fromJson(signedIn("GET", "/api/recordings").json(), {});
    // The recordings demo lists the terminal demo's cast among its own.
    QStringList files;
    for (const auto& r : recordings.recordings) files << r.file;
    // Looks for one file by name instead of counting, and prints the whole list on failure.
    EXPECT_TRUE(files.contains(QString::fromLatin1(homesim::kDemoRecordingFile))) << files.join(", ").toStdString();

    const auto chat = ChatSessionDetail::fromJson(signedIn("GET", "/chat/api/sessions/s-api-rate").json());
    EXPECT_EQ(chat.messages.size(), 2);
    // The request is signed in, so an unknown conversation gets 404 rather than 401.
    EXPECT_EQ(signedIn("GET", "/chat/api/sessions/s-missing").status, 404);
}

TEST_F(TagsUsageDemoTest, FleetUpdateRunsThenFinishes)
{
    const auto started = CLIUpdateOperationResponse::fromJson(signedIn("POST", "/api/home/update", QJsonObject()).json());
    EXPECT_TRUE(started.operation.isRunning());
    // The status is read by the id from the start answer, so the reads below follow this very
    // operation.
    const QString status = "/api/home/update?id=" + started.operation.id;
    EXPECT_TRUE(CLIUpdateOperationResponse::fromJson(signedIn("GET", status).json()).operation.isRunning());
    CLIUpdateOperationResponse last;
    // The first pass is forced because "last" is still default-constructed and says nothing about
    // the operation. After that the loop stops once the update is no longer running, or after five
    // reads. It does not wait between them, so the update has to finish within these reads.
    for (int read = 0; read < 5 && (read == 0 || last.operation.isRunning()); ++read)
        last = CLIUpdateOperationResponse::fromJson(signedIn("GET", status).json());
    // An update that ends with errors still counts as finished: it is no longer running and has a
    // completion time.
    EXPECT_EQ(last.operation.state, "complete_with_errors");
    EXPECT_TRUE(last.operation.completedAt);
}

TEST_F(TagsUsageDemoTest, OpenCodeControlsForTheDemoConversations)
{
    for (const char* id : homesim::kDemoOpenCodeSessions) {
        const QString base = QStringLiteral("/api/home/opencode/sessions/") + QString::fromLatin1(id);
        const auto answer = OpenCodeRenameAnswer::fromJson(
            signedIn("PUT", base + "/title", QJsonObject{{"title", "Renamed"}, {"machine", "workstation"}}).json(), {});
        // The title is confirmed for a given machine and conversation id, so both must match what
        // the PUT was sent with.
        EXPECT_EQ(answer.confirmedTitle("workstation", QString::fromLatin1(id)), "Renamed");
        EXPECT_EQ(OpenCodeCommandList::fromJson(signedIn("GET", base + "/commands").json(), {}).commands.size(), 2);
        EXPECT_EQ(OpenCodeSettingsCatalog::fromJson(signedIn("GET", base + "/settings").json(), {}).availableAgents.size(), 2);
    }
}

} // namespace
} // namespace tolvane::test
