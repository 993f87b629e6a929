// The share link client against the stand-in server: the three requests as
// sent (bodies byte for byte, headers only with a body), answers of the
// demo's share store, refusals, no answer at all and answers of the wrong shape.
#include "TolvaneKit/networking/sharing/ShareLinkAPI.h"

#include "../tags/TagsTestSupport.h"
#include "homesim/demo/ShareLinksDemo.h"

#include <QtCore/QJsonArray>

using namespace tolvane;
using homesim::SimResponse;

namespace {

// List, create and revoke share this path: a list is a GET, the other two are POSTs told apart by
// their bodies.
const QString kShare = QStringLiteral("/api/home/sessions/share");
// The tests rely on the demo store starting with exactly one link for this session.
const SessionTagIdentity kResizer{"workstation", "codex", "w-2291"};

class ShareLinkAPITest : public test::TagsUsageTest {
protected:
    void SetUp() override
    {
        TagsUsageTest::SetUp();
        // Runs after the base SetUp, and once per test, so links created in one test are set up
        // afresh for the next.
        homesim::installShareLinksDemo(server(), [](homesim::HomeServer::Handler h) { return h; });
    }
    // client() and session come from the base fixture. The API gets only a raw pointer, so the
    // session has to outlive every call made through it.
    ShareLinkAPI api() const { return ShareLinkAPI(client(), session.get()); }
};

TEST_F(ShareLinkAPITest, ListsASessionsLinksWithAPlainGet)
{
    const QList<ShareLink> links = test::runTask(api().list(kResizer));
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].token, "demo-resizer-7f3a");
    EXPECT_EQ(links[0].status, "active");
    EXPECT_TRUE(links[0].createdAt);
    EXPECT_TRUE(links[0].expiresAt);
    const homesim::SimRequest get = server().requestsTo(kShare).last();
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.rawPathAndQuery, "/api/home/sessions/share?machine=workstation&cli=codex&id=w-2291");
    // Origin and Content-Type go out only with a body, so a GET must carry neither.
    EXPECT_FALSE(get.hasHeader("origin"));
    EXPECT_FALSE(get.hasHeader("content-type"));
    EXPECT_TRUE(get.body.isEmpty());

    // Query values keep only the unreserved characters as they are.
    test::runTask(api().list(SessionTagIdentity{"my box", "c&d", "a=b/c~d"}));
    // The space becomes %20, & becomes %26, = becomes %3D and / becomes %2F, while ~ stays. Left
    // bare, the & in "c&d" would end the cli value at "c" and start a new parameter named d.
    EXPECT_EQ(server().requestsTo(kShare).last().rawPathAndQuery,
              "/api/home/sessions/share?machine=my%20box&cli=c%26d&id=a%3Db%2Fc~d");
}

TEST_F(ShareLinkAPITest, CreateAndRevokeSendTheirExactBodiesWithOriginAndType)
{
    const QString url = test::runTask(api().create(kResizer, "Speed up the image resizer", ShareLinkExpiry::week));
    EXPECT_TRUE(url.startsWith("https://")) << url.toStdString();
    const homesim::SimRequest create = server().requestsTo(kShare).last();
    EXPECT_EQ(create.method, "POST");
    // The comparison pins the key order as well as the values. QJsonObject keeps its keys sorted
    // and would put cli first, so a body built that way would fail here. The expiry week is sent
    // as 7d.
    EXPECT_EQ(create.body, R"({"machine":"workstation","cli":"codex","id":"w-2291","title":"Speed up the image resizer","expires":"7d"})");
    EXPECT_EQ(create.header("content-type"), "application/json");
    // The origin is scheme, host and port without a path; the port is read from the running
    // server.
    EXPECT_EQ(create.header("origin"), QStringLiteral("http://127.0.0.1:%1").arg(server().port()).toUtf8());

    // This second link is also what the list below expects in first place.
    test::runTask(api().create(kResizer, "t", ShareLinkExpiry::never));
    EXPECT_EQ(server().requestsTo(kShare).last().json().toObject().value("expires"), "never");

    QList<ShareLink> links = test::runTask(api().list(kResizer));
    // One demo link plus the two just created makes three. ASSERT stops the test here, before a
    // shorter list could be indexed out of range.
    ASSERT_EQ(links.size(), 3) << "both new links are listed, newest first";
    EXPECT_FALSE(links[0].expiresAt) << "a link that never expires";
    // With the newest first, index 0 is the link that never expires, 1 is the week link and 2 is
    // the demo's.
    const QString token = links[1].token;
    test::runTask(api().revoke(token));
    const homesim::SimRequest revoke = server().requestsTo(kShare).last();
    EXPECT_EQ(revoke.body, QStringLiteral(R"({"action":"revoke","token":"%1"})").arg(token).toUtf8());
    EXPECT_EQ(revoke.header("content-type"), "application/json");
    EXPECT_TRUE(revoke.hasHeader("origin"));
    links = test::runTask(api().list(kResizer));
    // A revoked link stays in the list at its old position and only its status changes, so the
    // same index is read again.
    EXPECT_EQ(links[1].status, "revoked");
    EXPECT_EQ(links[1].statusLabel(), "Revoked");
}

TEST_F(ShareLinkAPITest, AnswersOfTheWrongShapeRefusalsAndSilence)
{
    // Shape errors of a list quote the path with its query; those of create and revoke quote the
    // bare path, because their values travel in the body.
    const QString listPath = QStringLiteral("/api/home/sessions/share?machine=workstation&cli=codex&id=w-2291");
    // Selects both the HTTP method to script and the API call to make in the loop below.
    enum Call { list, create, revoke };
    const struct {
        const char* name;
        Call call;
        SimResponse answer;
        QString message;
        std::optional<QString> code;
        int status;
    } cases[] = {
        {"list element without token", list, SimResponse::json(QJsonObject{{"shares", QJsonArray{QJsonObject{{"status", "active"}}}}}),
         "Unexpected answer from " + listPath + ".", std::nullopt, 200},
        {"list that is not an object", list, SimResponse::json(QJsonArray{}), "Unexpected answer from " + listPath + ".", std::nullopt,
         200},
        {"empty 200 to a list", list, SimResponse::text({}, 200, "application/json"), "Unexpected answer from " + listPath + ".",
         std::nullopt, 200},
        {"create without url", create, SimResponse::json(QJsonObject{{"ok", true}}), "Unexpected answer from /api/home/sessions/share.",
         std::nullopt, 200},
        {"empty 200 to a revoke", revoke, SimResponse::text({}, 200, "application/json"),
         "Unexpected answer from /api/home/sessions/share.", std::nullopt, 200},
        {"signed out list", list, SimResponse::json(QJsonObject{}, 401), "You are signed out. Sign in again.",
         QString("not_authenticated"), 401},
        {"signed out create", create, SimResponse::json(QJsonObject{}, 401), "You are signed out. Sign in again.",
         QString("not_authenticated"), 401},
        {"signed out revoke", revoke, SimResponse::json(QJsonObject{}, 401), "You are signed out. Sign in again.",
         QString("not_authenticated"), 401},
        {"server text", create, SimResponse::error(422, "expires must be 24h, 7d, 30d or never"),
         "expires must be 24h, 7d, 30d or never", std::nullopt, 422},
        {"no answer", list, SimResponse::faulty(SimResponse::Fault::CloseConnection),
         "Tolvane is not answering. Your last view is kept.", QString("server_unavailable"), 0},
        {"no answer to a revoke", revoke, SimResponse::faulty(SimResponse::Fault::CloseConnection),
         "Tolvane is not answering. Your last view is kept.", QString("server_unavailable"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument is 1 for a proper answer and -1 for a dropped connection; clearScripts
        // at the end of the loop keeps either from reaching the next case.
        server().script(c.call == list ? "GET" : "POST", kShare, c.answer, c.answer.fault == SimResponse::Fault::None ? 1 : -1);
        // The three calls return tasks of different result types, so the choice is made between
        // the caught errors, which share one type.
        const SessionTagError e = c.call == list     ? failureOf<SessionTagError>(api().list(kResizer))
                                  : c.call == create ? failureOf<SessionTagError>(api().create(kResizer, "t", ShareLinkExpiry::day))
                                                     : failureOf<SessionTagError>(api().revoke("demo-resizer-7f3a"));
        EXPECT_EQ(e.message(), c.message);
        // In these cases a code is set only for a 401 and for a lost connection. A wrongly shaped
        // answer keeps its status 200, and status 0 means that no HTTP answer arrived.
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(e.status(), c.status);
        server().clearScripts();
    }
}

TEST_F(ShareLinkAPITest, TolerantAnswersAndTheDemosScriptedOnes)
{
    server().script("GET", kShare, SimResponse::json(QJsonObject{}));
    EXPECT_TRUE(test::runTask(api().list(kResizer)).isEmpty()) << "no shares is an empty list";
    server().script("GET", kShare, SimResponse::json(QJsonObject{{"shares", QJsonValue()}}));
    EXPECT_TRUE(test::runTask(api().list(kResizer)).isEmpty()) << "null shares too";
    // Revoke does not look at ok: false passes here, whereas the empty body in the table above is
    // an error because it holds no object at all.
    server().script("POST", kShare, SimResponse::json(QJsonObject{{"ok", false}}));
    test::runTask(api().revoke("demo-resizer-7f3a")); // any object answers a revoke

    // The scripts above are used up by now, so the demo route answers, and this id makes it send
    // something that cannot be read as a list.
    const SessionTagError empty = failureOf<SessionTagError>(api().list({"workstation", "codex", homesim::kShareDemoEmptyAnswerID}));
    EXPECT_EQ(empty.message(), QStringLiteral("Unexpected answer from /api/home/sessions/share?machine=workstation&cli=codex&id=%1.")
                                   .arg(homesim::kShareDemoEmptyAnswerID));
    // The server's own text is passed on even for a 500, in place of a general message.
    const SessionTagError busy = failureOf<SessionTagError>(api().revoke(homesim::kShareDemoFailingToken));
    EXPECT_EQ(busy.message(), "The share store is busy. Try again.");
    EXPECT_EQ(busy.status(), 500);
}

} // namespace
