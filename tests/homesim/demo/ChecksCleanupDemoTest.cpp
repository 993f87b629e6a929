// The demo fleet's clean-up registry: a preview with its digest, review queue
// and legacy rows; automatic clean-up kept off until a first approval; a
// keep; the review queue's delete answering its backup (refused for a
// running helper) beside the rail's delete; an apply that checks the digest.
#include "support/HomesimFixture.h"

#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace tolvane::test {
namespace {

// Follows the clean-up cycle: take a preview, hand its digest back with the chosen ids, and look
// at the registry again. preview() and policy() fetch the current state on each call, so the tests
// see changes made by earlier requests in the same test. An apply is tied to the preview it came
// from, because a digest stops being accepted once the registry has changed. The first accepted
// apply also unlocks the policy's automatic clean-up.
class ChecksCleanupDemoTest : public DemoFleetTest {
protected:
    // A POST that changes nothing the digest covers: two calls in a row give the same digest, so a
    // test may preview as often as it likes.
    QJsonObject preview() { return signedIn("POST", "/api/home/agents/cleanup-preview", QJsonObject()).json().toObject(); }
    QJsonObject policy() { return signedIn("GET", "/api/home/cleanup-policy").json().toObject().value("policy").toObject(); }
};

} // namespace

TEST_F(ChecksCleanupDemoTest, ThePreviewListsTheRegistryWithItsDigest)
{
    const QJsonObject p = preview();
    EXPECT_EQ(p.value("registry").toArray().size(), 5);
    EXPECT_EQ(p.value("reviewQueue").toArray().size(), 3);
    EXPECT_EQ(p.value("legacy").toObject().value("sessions").toArray().size(), 1);
    EXPECT_EQ(p.value("approvalDigest").toString().size(), 64);
    // A digest that varied between equal previews would make each apply fail as out of date.
    EXPECT_EQ(preview().value("approvalDigest"), p.value("approvalDigest")) << "the same registry, the same digest";
    EXPECT_FALSE(policy().value("autoApply").toBool());
}

TEST_F(ChecksCleanupDemoTest, AutoCleanStaysOffUntilAFirstApprovalAndBadValuesAreRefused)
{
    const QJsonObject saved =
        signedIn("PUT", "/api/home/cleanup-policy", QJsonObject{{"autoApply", true}}).json().toObject().value("policy").toObject();
    // The PUT is answered with a policy, but autoApply in it is still false: the wish is held back
    // until an apply has been approved.
    EXPECT_FALSE(saved.value("autoApply").toBool());
    // Both bodies carry a known key with an unacceptable value: a number out of range, then a
    // string where a bool belongs.
    EXPECT_EQ(signedIn("PUT", "/api/home/cleanup-policy", QJsonObject{{"retentionDays", 3651}}).status, 400);
    EXPECT_EQ(signedIn("PUT", "/api/home/cleanup-policy", QJsonObject{{"showAutomation", "yes"}}).status, 400);
    const QJsonObject p = preview();
    // An apply with no ids still counts as the first approval. It deletes nothing, yet the policy
    // gains firstApplyApprovedAt, which is what lets the same PUT succeed below.
    const QJsonObject applied = signedIn("POST", "/api/home/supervisor/orchestration-cleanup-apply",
                                         QJsonObject{{"approvalDigest", p.value("approvalDigest")}, {"ids", QJsonArray{}}})
                                    .json()
                                    .toObject();
    EXPECT_EQ(applied.value("receipt").toObject().value("deleted").toArray().size(), 0);
    EXPECT_TRUE(policy().contains("firstApplyApprovedAt"));
    EXPECT_TRUE(signedIn("PUT", "/api/home/cleanup-policy", QJsonObject{{"autoApply", true}})
                    .json().toObject().value("policy").toObject().value("autoApply").toBool());
}

TEST_F(ChecksCleanupDemoTest, KeepAndTheReviewQueuesDeleteChangeTheRegistry)
{
    EXPECT_EQ(signedIn("POST", "/api/home/agents/keep",
                       QJsonObject{{"machine", "studio"}, {"cli", "gemini"}, {"id", "helper-api-audit"}, {"keep", true}})
                  .status,
              200);
    // Relies on helper-api-audit being at the head of the review queue; a change in the demo's
    // order would need a change here.
    const QJsonObject kept = preview().value("reviewQueue").toArray().first().toObject();
    EXPECT_TRUE(kept.value("keep").toBool());
    // The helper was marked as kept just above and is deleted all the same: a keep does not block
    // a delete asked for by name. The queue then drops from 3 entries to 2.
    const auto removed = signedIn("POST", "/api/home/delete-saved",
                                  QJsonObject{{"machine", "studio"}, {"cli", "gemini"}, {"id", "helper-api-audit"}});
    EXPECT_EQ(removed.status, 200);
    EXPECT_EQ(removed.json().toObject().value("backup"), "backup-helper-api-audit");
    EXPECT_EQ(preview().value("reviewQueue").toArray().size(), 2);
    EXPECT_EQ(signedIn("POST", "/api/home/delete-saved", QJsonObject{{"machine", "buildbox"}, {"cli", "codex"}, {"id", "helper-bench-run"}})
                  .status,
              409)
        << "a running helper";
    // Without "stopFirst" the request is answered from the registry, where an unknown helper is a
    // 404. The same ids with "stopFirst" below get a body with ok false instead.
    EXPECT_EQ(signedIn("POST", "/api/home/delete-saved", QJsonObject{{"machine", "x"}, {"cli", "y"}, {"id", "z"}}).status, 404);
    // The rail's body ("stopFirst") still reaches the session lifecycle's delete.
    EXPECT_EQ(signedIn("POST", "/api/home/delete-saved", QJsonObject{{"machine", "x"}, {"cli", "y"}, {"id", "z"}, {"stopFirst", true}})
                  .json().toObject().value("ok"),
              false);
}

TEST_F(ChecksCleanupDemoTest, AnApplyChecksTheDigestAndDeletesOnlyEligibleChosenHelpers)
{
    const QJsonObject p = preview();
    const QString apply = "/api/home/supervisor/orchestration-cleanup-apply";
    // A digest that does not match is a conflict (409), a missing one a malformed request (400).
    // Neither uses up the digest in p, which is accepted next.
    EXPECT_EQ(signedIn("POST", apply, QJsonObject{{"approvalDigest", "stale"}, {"ids", QJsonArray{}}}).status, 409);
    EXPECT_EQ(signedIn("POST", apply, QJsonObject{{"ids", QJsonArray{}}}).status, 400);
    // Ids are written machine:cli:id. One eligible and one kept helper are sent together to show
    // that the apply goes through and sorts them into deleted and skipped, without failing as a
    // whole.
    const QJsonObject receipt =
        signedIn("POST", apply,
                 QJsonObject{{"approvalDigest", p.value("approvalDigest")},
                             {"ids", QJsonArray{"studio:claude:helper-rename-keys", "buildbox:claude:helper-release-notes"}}})
            .json()
            .toObject()
            .value("receipt")
            .toObject();
    EXPECT_EQ(receipt.value("deleted").toArray(), (QJsonArray{"studio:claude:helper-rename-keys"}));
    EXPECT_EQ(receipt.value("skipped").toArray(), (QJsonArray{"buildbox:claude:helper-release-notes"})) << "kept by the owner";
    EXPECT_TRUE(receipt.value("receipt").toString().startsWith("cleanup-"));
    // One of the five entries was deleted; the skipped one is still registered.
    EXPECT_EQ(preview().value("registry").toArray().size(), 4);
    // The digest that worked a moment ago is now refused, even with no ids to delete.
    EXPECT_EQ(signedIn("POST", apply, QJsonObject{{"approvalDigest", p.value("approvalDigest")}, {"ids", QJsonArray{}}}).status, 409)
        << "the registry changed since that preview";
}

} // namespace tolvane::test
