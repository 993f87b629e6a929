// The demo fleet's desktop routes: CLI settings, the fleet CLI update, OpenCode
// conversations, the harness catalogue with its ETag, the hosted provider, and
// the app-log route the crash reporter posts to, and the owner's dictation words.
#include "support/HomesimFixture.h"

#include "TolvaneKit/models/HarnessCatalog.h"
#include "homesim/DemoFleet.h"
#include "tests/support/DemoFleetTest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace tolvane::test {
namespace {

using homesim::DemoFleet;

// Adds nothing of its own; it gives these tests a suite name and takes the server, the fleet and
// signedIn() from DemoFleetTest.
class DesktopServicesDemoTest : public DemoFleetTest {
};

} // namespace

TEST_F(DesktopServicesDemoTest, RoutesNeedTheSignIn)
{
    // Sent without a cookie. The PUT routes get a body too, and must still answer 401 and not
    // judge it.
    for (const auto& [method, path] : QList<QPair<QByteArray, QString>>{{"GET", "/api/cli-settings?platform=mac"},
                                                                        {"PUT", "/api/cli-settings"},
                                                                        {"POST", "/api/home/update"},
                                                                        {"GET", "/api/home/opencode/sessions"},
                                                                        {"GET", "/api/home/harnesses/catalog?include=hidden"},
                                                                        {"GET", "/api/home/hosted-provider"},
                                                                        {"GET", "/api/home/dictation-words"},
                                                                        {"PUT", "/api/home/dictation-words"}})
        EXPECT_EQ(send(method, path, "{}").status, 401) << path.toStdString();
}

TEST_F(DesktopServicesDemoTest, SettingsSaveFlatAndKeepTheMacOverride)
{
    // The save is flat, with the CLI's arguments beside the general options. Read back, only
    // "claude" is under "settings", while options such as "reopenWindowDays" stand at the top
    // level of the document.
    ASSERT_EQ(signedIn("PUT", "/api/cli-settings", R"({"importPreexisting":false,"reconnectOnRestart":true,"resumeArgs":{},
        "claude":"--fast","reopenWindowDays":"all"})").status, 200);
    // A save that names a platform goes to that platform's override only: afterwards the shared
    // value is still "--fast" and the one for "mac" is "--mac".
    ASSERT_EQ(signedIn("PUT", "/api/cli-settings", R"({"platform":"mac","platformSettings":{"claude":"--mac","resumeArgs":{}}})").status, 200);
    const QJsonObject doc = signedIn("GET", "/api/cli-settings?platform=mac").json().toObject();
    EXPECT_EQ(doc.value("settings").toObject(), (QJsonObject{{"claude", "--fast"}}));
    EXPECT_FALSE(doc.value("importPreexisting").toBool());
    EXPECT_EQ(doc.value("reopenWindowDays"), "all");
    EXPECT_EQ(doc.value("platforms").toObject().value("mac").toObject().value("claude"), "--mac");
    // Null as "platformSettings" removes the override altogether, so "platforms" comes back empty
    // and not with an empty "mac" entry.
    ASSERT_EQ(signedIn("PUT", "/api/cli-settings", R"({"platform":"mac","platformSettings":null})").status, 200);
    EXPECT_TRUE(signedIn("GET", "/api/cli-settings").json().toObject().value("platforms").toObject().isEmpty());
    // Arguments must be text, so the number under "resumeArgs" refuses the save even though the
    // other member is fine.
    EXPECT_EQ(signedIn("PUT", "/api/cli-settings", R"({"resumeArgs":{"claude":1},"importPreexisting":true})").status, 400);
    EXPECT_EQ(signedIn("PUT", "/api/cli-settings", "not json").status, 400);
}

TEST_F(DesktopServicesDemoTest, UpdateRunsForThreeReadsThenEndsWithErrors)
{
    const QJsonObject started = signedIn("POST", "/api/home/update", "{}").json().toObject();
    const QString id = started.value("operation").toObject().value("id").toString();
    // The polling below needs this id; an empty one would only show up later as a puzzling list of
    // states.
    ASSERT_FALSE(id.isEmpty());
    QStringList states;
    for (int i = 0; i < 5; ++i)
        states.append(signedIn("GET", "/api/home/update?id=" + id).json().toObject().value("operation").toObject().value("state").toString());
    // Progress is counted in reads, which is why the test needs no waiting. Three reads report
    // "running", the fourth reports the end, and the fifth shows that the end state stays.
    EXPECT_EQ(states, (QStringList{"running", "running", "running", "complete_with_errors", "complete_with_errors"}));
    EXPECT_EQ(signedIn("GET", "/api/home/update?id=unknown").status, 404);
}

TEST_F(DesktopServicesDemoTest, CatalogueAnswers304ForItsOwnRevision)
{
    const Reply full = signedIn("GET", "/api/home/harnesses/catalog?include=hidden");
    ASSERT_EQ(full.status, 200);
    // Parses the answer with the app's own model, so a change to the demo's catalogue that the app
    // cannot read fails here.
    const HarnessCatalog catalog = HarnessCatalog::fromJson(full.json(), QString());
    EXPECT_FALSE(catalog.harnesses.isEmpty());
    const QByteArray tag = full.header("ETag");
    // The tag is the catalogue's revision inside double quotes, as HTTP entity tags are written:
    // revision r1 would be sent as "r1", quotes included.
    EXPECT_EQ(tag, '"' + catalog.revision.toUtf8() + '"');
    // Sends the tag back exactly as received, quotes and all. A match gives 304 with no body,
    // while the stale tag further down gets the full catalogue again.
    const Reply same = signedIn("GET", "/api/home/harnesses/catalog?include=hidden", {}, {{"If-None-Match", tag}});
    EXPECT_EQ(same.status, 304);
    EXPECT_TRUE(same.body.isEmpty());
    EXPECT_EQ(signedIn("GET", "/api/home/harnesses/catalog?include=hidden", {}, {{"If-None-Match", "\"old\""}}).status, 200);
    EXPECT_EQ(signedIn("GET", "/api/home/hosted-provider").json().toObject().value("provider"), "nanogpt");
}

TEST_F(DesktopServicesDemoTest, OpenCodeConversationsAndAppLog)
{
    // Without a "workspace" nothing is created. The refusal is in the body's "ok", and the list
    // below holding a single entry confirms that this attempt left nothing behind.
    EXPECT_EQ(signedIn("POST", "/api/home/opencode/sessions", R"({"title":"x"})").json().toObject().value("ok"), false);
    const QJsonObject created = signedIn("POST", "/api/home/opencode/sessions", R"({"workspace":"/srv"})").json().toObject();
    EXPECT_EQ(created.value("ok"), true);
    const QJsonArray listed = signedIn("GET", "/api/home/opencode/sessions").json().toObject().value("sessions").toArray();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().toObject().value("id"), created.value("session").toObject().value("id"));

    // In a raw string the \n stays two characters, which the JSON parser then turns into a line
    // break. The log entry therefore has a detail of several lines, as a real report may.
    EXPECT_EQ(signedIn("POST", "/api/app-log", R"({"kind":"unclean_exit","build":"mac-1+1","detail":"unclean_exit launch=x\nbreadcrumbs="})")
                  .status,
              200);
    EXPECT_EQ(signedIn("POST", "/api/app-log", R"({"kind":3})").status, 400);
}


TEST_F(DesktopServicesDemoTest, CatalogueNamesTheDemoCLIPictureOnThisServerAndKeepsHiddenProfiles)
{
    const Reply full = signedIn("GET", "/api/home/harnesses/catalog?include=hidden");
    ASSERT_EQ(full.status, 200);
    const HarnessCatalog catalog = HarnessCatalog::fromJson(full.json(), QString());
    const auto crush = catalog.profile(QStringLiteral("crush"));
    ASSERT_TRUE(crush);
    // Both the profile and its picture are optional, so each is asserted before it is
    // dereferenced; a failed EXPECT would carry on into an empty value.
    ASSERT_TRUE(crush->iconUrl);
    const QUrl icon(*crush->iconUrl);
    // The address must be absolute and carry the host and port of the running test server, so the
    // catalogue cannot hold a fixed port.
    EXPECT_EQ(icon.scheme(), "http");
    EXPECT_EQ(icon.host(), baseUrl().host());
    EXPECT_EQ(icon.port(), baseUrl().port());
    EXPECT_EQ(icon.path(), "/demo/cli-icons/crush.png");
    bool hidden = false;
    // One hidden profile is enough. The request asks for them with "include=hidden", and dropping
    // them would leave a client with nothing to filter out.
    for (const HarnessProfile& p : catalog.harnesses) hidden = hidden || p.isHidden();
    EXPECT_TRUE(hidden) << "the filter tiles leave hidden profiles out";

    // The picture answers without a cookie, as a PNG.
    const Reply picture = send("GET", icon.path(), {}, {});
    ASSERT_EQ(picture.status, 200);
    EXPECT_EQ(picture.header("Content-Type"), "image/png");
    // The first four bytes of the PNG signature. The hex escape ends after 89 because P is not a
    // hex digit.
    EXPECT_TRUE(picture.body.startsWith("\x89PNG"));
}

TEST_F(DesktopServicesDemoTest, DictationWordsAreReadAndReplacedWhole)
{
    const QJsonObject first = signedIn("GET", "/api/home/dictation-words").json().toObject();
    EXPECT_TRUE(first.value("ok").toBool());
    ASSERT_FALSE(first.value("words").toArray().isEmpty());
    EXPECT_EQ(first.value("words").toArray().first().toObject().value("heard"), "tolvane");
    // contains() compares whole objects, so the entry must have these two members with these
    // values and no others.
    EXPECT_TRUE(first.value("words").toArray().contains(QJsonObject{{"heard", "jason"}, {"write", "JSON"}}));
    EXPECT_TRUE(first.value("words").toArray().contains(QJsonObject{{"heard", "new york"}, {"write", "NYC"}}));

    const Reply saved = signedIn("PUT", "/api/home/dictation-words", R"({"words":[{"heard":"cube cuttle","write":"kubectl"}]})");
    ASSERT_EQ(saved.status, 200);
    const QJsonArray words = signedIn("GET", "/api/home/dictation-words").json().toObject().value("words").toArray();
    // The saved list takes the place of the old one and is not merged into it: several words
    // before, exactly one after.
    ASSERT_EQ(words.size(), 1);
    EXPECT_EQ(words.first().toObject().value("write"), "kubectl");
    // A body without a list changes nothing.
    for (const char* wrong : {R"({"words":{"heard":"x"}})", "{}", "not json"}) {
        SCOPED_TRACE(wrong);
        // The three bodies have "words" as an object and not a list, no "words" at all, and no
        // JSON. Treating any of them as an empty list would wipe the owner's words.
        EXPECT_EQ(signedIn("PUT", "/api/home/dictation-words", wrong).status, 400);
    }
    // Compared with the list read after the good save, so a refused body that still altered
    // something would be noticed.
    EXPECT_EQ(signedIn("GET", "/api/home/dictation-words").json().toObject().value("words").toArray(), words);
}

} // namespace tolvane::test
