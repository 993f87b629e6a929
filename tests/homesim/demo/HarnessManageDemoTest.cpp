// The demo fleet's CLI management: a hide, a save and a removal bump the
// catalogue's revision (the old entity tag then gets the change, the new one
// a 304) and show in the matrix, with installable cells beside the sign-in
// targets; a bad form is refused with its problems; the self-test stays
// pending for three reads; the hosted provider and lookup model keep a save.
#include "support/HomesimFixture.h"

#include "TolvaneKit/models/HarnessCatalog.h"
#include "homesim/DemoFleet.h"
#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane::test {
namespace {

class HarnessManageDemoTest : public DemoFleetTest {
protected:
    // Finds a CLI by id in a catalogue or matrix answer. An unknown id gives an empty object,
    // whose values read as false or empty, so a missing CLI fails the EXPECT_TRUE checks and
    // passes the isEmpty check after the removal.
    QJsonObject harness(const QJsonObject& list, const QString& id)
    {
        for (const QJsonValue& v : list.value("harnesses").toArray())
            if (v.toObject().value("id") == id) return v.toObject();
        return {};
    }
    // Fetches the catalogue anew on each call, so it returns the tag of the moment. The query must
    // match the one used with If-None-Match, hidden CLIs included.
    QByteArray tag() { return signedIn("GET", "/api/home/harnesses/catalog?include=hidden").header("etag"); }
};

} // namespace

TEST_F(HarnessManageDemoTest, ChangesBumpTheCatalogueAndShowInTheMatrix)
{
    // Must be read before the hide, since it serves below as the outdated tag.
    const QByteArray first = tag();
    ASSERT_EQ(signedIn("POST", "/api/home/harnesses/hidden", QJsonObject{{"id", "codex"}, {"hidden", true}}).status, 200);
    // The old tag no longer matches, so the full catalogue comes back with status 200.
    const Reply changed = signedIn("GET", "/api/home/harnesses/catalog?include=hidden", {}, {{"If-None-Match", first}});
    ASSERT_EQ(changed.status, 200);
    EXPECT_TRUE(harness(changed.json().toObject(), "codex").value("hidden").toBool());
    // tag() runs while the request is being built and supplies the current tag, hence the 304.
    EXPECT_EQ(signedIn("GET", "/api/home/harnesses/catalog?include=hidden", {}, {{"If-None-Match", tag()}}).status, 304);
    const QJsonObject matrix = signedIn("GET", "/api/home/harnesses?progress=1").json().toObject();
    EXPECT_TRUE(harness(matrix, "codex").value("hidden").toBool());
    EXPECT_EQ(harness(matrix, "codex").value("label"), "Codex");
    // Stays false when the matrix has no cell for kimi on the server, so a missing cell fails the
    // check too.
    bool installable = false;
    for (const QJsonValue& c : matrix.value("cells").toArray())
        if (c.toObject().value("machine") == "server" && c.toObject().value("cli") == "kimi") installable = c.toObject().value("canInstall").toBool();
    EXPECT_TRUE(installable) << "a CLI not on a machine can be installed there";

    // Three fields are bad: the id belongs to a CLI already listed, the program is empty, and no
    // install source is given. That fits the three errors expected; the name is the same as in the
    // accepted form.
    const QJsonObject bad{{"form", QJsonObject{{"name", "Jules"}, {"id", "codex"}, {"program", ""}, {"install", QJsonObject{}}}}};
    const Reply refused = signedIn("POST", "/api/home/harnesses/custom", bad);
    EXPECT_EQ(refused.status, 422);
    EXPECT_EQ(refused.json().toObject().value("errors").toArray().size(), 3);
    // Install sources are given per machine, so this form offers the new CLI on the workstation
    // only.
    const QJsonObject good{{"form", QJsonObject{{"name", "Jules"}, {"id", "jules"}, {"program", "jules"}, {"color", "#8b5cf6"},
                                                {"install", QJsonObject{{"workstation", "npm:@google/jules"}}},
                                                {"signIn", QJsonObject{{"flow", "none"}}}}}};
    ASSERT_EQ(signedIn("POST", "/api/home/harnesses/custom", good).status, 200);
    const QJsonObject catalog = signedIn("GET", "/api/home/harnesses/catalog?include=hidden").json().toObject();
    EXPECT_EQ(harness(catalog, "jules").value("source"), "custom");
    // The kit's own parser must accept the catalogue with the custom entry in it, not just the raw
    // JSON checks above.
    EXPECT_NO_THROW(HarnessCatalog::fromJson(catalog, QString()));
    EXPECT_EQ(signedIn("DELETE", "/api/home/harnesses/custom?id=jules").status, 200);
    EXPECT_EQ(signedIn("DELETE", "/api/home/harnesses/custom?id=claude").status, 404) << "a built-in CLI is not removed";
    // Read again after both deletions: the custom CLI is gone from the list, hidden entries
    // included.
    EXPECT_TRUE(harness(signedIn("GET", "/api/home/harnesses/catalog?include=hidden").json().toObject(), "jules").isEmpty());
}

TEST_F(HarnessManageDemoTest, ASelfTestStaysPendingForThreeReads)
{
    // Before a test is started the report is an explicit null; a missing key would be Undefined
    // and fail isNull.
    EXPECT_TRUE(signedIn("GET", "/api/home/harnesses/test?id=crush&machine=server").json().toObject().value("report").isNull());
    ASSERT_EQ(signedIn("POST", "/api/home/harnesses/test", QJsonObject{{"id", "crush"}, {"machine", "server"}}).status, 200);
    // Each GET counts as a read. Three give running and the fourth gives the finished report, so
    // another read between the POST and this loop would shift the result.
    QList<bool> running;
    for (int i = 0; i < 4; ++i)
        running.append(signedIn("GET", "/api/home/harnesses/test?id=crush&machine=server").json().toObject().value("report").toObject().value("running").toBool());
    EXPECT_EQ(running, (QList<bool>{true, true, true, false}));
}

TEST_F(HarnessManageDemoTest, ProviderAndLookupModelKeepASave)
{
    EXPECT_EQ(signedIn("PUT", "/api/home/hosted-provider", QJsonObject{{"provider", "openrouter"}}).status, 200);
    EXPECT_EQ(signedIn("GET", "/api/home/hosted-provider").json().toObject().value("provider"), "openrouter");
    // An unknown provider is refused; only the accepted one before it is read back.
    EXPECT_EQ(signedIn("PUT", "/api/home/hosted-provider", QJsonObject{{"provider", "other"}}).status, 400);
    EXPECT_EQ(signedIn("PUT", "/api/home/orchestration-models", QJsonObject{{"lookupModel", "gemini-2.5-pro"}}).status, 400)
        << "a disabled model is not a choice";
    const QJsonObject saved = signedIn("PUT", "/api/home/orchestration-models", QJsonObject{{"lookupModel", "claude-haiku-4"}}).json().toObject();
    // The request sends the model as a plain id, but the answer is an object that also names where
    // the choice came from, here the settings.
    EXPECT_EQ(saved.value("lookupModel").toObject(), (QJsonObject{{"id", "claude-haiku-4"}, {"modelSource", "settings"}}));
    // Compares the read with the answer to the save, which shows that the choice was kept and not
    // just echoed.
    EXPECT_EQ(signedIn("GET", "/api/home/orchestration-models").json().toObject().value("lookupModel"), saved.value("lookupModel"));
    // The fix route accepts a request with dryRun false and refuses one with dryRun true.
    EXPECT_EQ(signedIn("POST", "/api/home/skills/fix", QJsonObject{{"machine", "server"}, {"dryRun", false}}).status, 200);
    EXPECT_EQ(signedIn("POST", "/api/home/skills/fix", QJsonObject{{"machine", "server"}, {"dryRun", true}}).status, 400);
}

} // namespace tolvane::test
