// The demo fleet's share links and recordings behind its sign-in: the seeded
// links, create and revoke on one store that both lists read, and the casts
// the recordings list names (a CR LF one and the long one of 200,000 events).
#include "TolvaneKit/models/recordings/RecordingOutputEvents.h"
#include "TolvaneKit/models/recordings/RecordingsResponse.h"
#include "TolvaneKit/models/sharing/ShareLink.h"
#include "TolvaneKit/models/sharing/WorkspaceShareLink.h"
#include "homesim/DemoFleet.h"
#include "homesim/demo/RecordingsDemo.h"
#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane::test {
namespace {

// Checks the demo's share links and recordings through the kit's response types. The first test
// follows one link store through its states: it reads the seeded links, creates one for a new
// session, finds it in that session's list, then revokes everything and reads the account list
// again. The second takes the recordings list as its guide, fetching each file it names and
// comparing the served bytes with what the list says.
class ShareRecordingsDemoTest : public DemoFleetTest {};

TEST_F(ShareRecordingsDemoTest, OneShareStoreServesBothListsAndAsksForASignIn)
{
    EXPECT_EQ(get("/api/home/sessions/share?all=1").status, 401);
    const auto all = WorkspaceShareLinksResponse::fromJson(signedIn("GET", "/api/home/sessions/share?all=1").json(), {});
    ASSERT_EQ(all.shares.size(), 3);
    QStringList statuses;
    for (const WorkspaceShareLink& link : all.shares) statuses << link.status;
    // Lists compare by position, so the order of the seeded links is checked along with their
    // statuses.
    EXPECT_EQ(statuses, (QStringList{"active", "revoked", "expired"}));

    const QJsonObject created = signedIn("POST", "/api/home/sessions/share",
                                         QJsonObject{{"machine", "server"}, {"cli", "codex"}, {"id", "s-1"}, {"title", "T"}, {"expires", "24h"}})
                                    .json()
                                    .toObject();
    const QString token = created.value("token").toString();
    ASSERT_FALSE(token.isEmpty());
    EXPECT_TRUE(created.value("url").toString().endsWith("/s/" + token));
    const auto mine = ShareLinkList::fromJson(signedIn("GET", "/api/home/sessions/share?machine=server&cli=codex&id=s-1").json(), {});
    // The account list already held three seeded links. Only the new one belongs to s-1, so this
    // list must be filtered by machine, cli and id.
    ASSERT_EQ(mine.shares.size(), 1);
    // The dot before the fraction tells the two formats apart: 10:00:00.000Z has one, 10:00:00Z
    // has none.
    EXPECT_TRUE(mine.shares[0].expiresAt->contains('.')) << "the session list keeps milliseconds";
    const auto again = WorkspaceShareLinksResponse::fromJson(signedIn("GET", "/api/home/sessions/share?all=1").json(), {});
    EXPECT_FALSE(again.shares[0].expiresAt->contains('.')) << "the account list writes whole seconds";

    // Without an action the body is taken as a request to create a link, and it lacks the cli and
    // id. A well-formed revoke of an unknown token gets 404 instead.
    EXPECT_EQ(signedIn("POST", "/api/home/sessions/share", QJsonObject{{"machine", "server"}}).status, 400);
    EXPECT_EQ(signedIn("POST", "/api/home/sessions/share", QJsonObject{{"action", "revoke"}, {"token", "nope"}}).status, 404);
    EXPECT_EQ(signedIn("POST", "/api/home/sessions/share", QJsonObject{{"action", "revokeAll"}}).status, 200);
    const auto revoked = WorkspaceShareLinksResponse::fromJson(signedIn("GET", "/api/home/sessions/share?all=1").json(), {});
    // Checks for "not active" rather than "revoked", since a link that had already expired may
    // keep that status.
    for (const WorkspaceShareLink& link : revoked.shares) EXPECT_NE(link.status, "active");
}

TEST_F(ShareRecordingsDemoTest, EveryListedCastIsServedAndTheLongOneHas200000Events)
{
    const auto list = RecordingsResponse::fromJson(signedIn("GET", "/api/recordings").json(), {});
    ASSERT_EQ(list.recordings.size(), 4);
    for (const auto& recording : list.recordings) {
        SCOPED_TRACE(recording.file.toStdString());
        const Reply cast = signedIn("GET", "/api/recordings/" + recording.file);
        EXPECT_EQ(cast.status, 200);
        // The listed size is the byte count of the served body. Rewriting line endings or
        // re-encoding the text on the way out would break the match.
        EXPECT_EQ(cast.body.size(), recording.size);
        EXPECT_FALSE(RecordingOutputEvents::fromText(QString::fromUtf8(cast.body)).isEmpty());
        if (recording.file == QLatin1String(homesim::kDemoCRLFRecordingFile)) {
            // Pairs with the parse above: the CR LF endings must survive serving, and the parser
            // must still find events in such a file.
            EXPECT_TRUE(cast.body.contains("\r\n"));
        }
        if (recording.file == QLatin1String(homesim::kDemoLongRecordingFile)) {
            EXPECT_EQ(RecordingOutputEvents::fromText(QString::fromUtf8(cast.body)).size(), homesim::kDemoLongRecordingEvents);
        }
    }
}

} // namespace
} // namespace tolvane::test
