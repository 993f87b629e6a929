// The tags client against the stand-in server: what each call sends, and how
// every kind of failed answer reaches the caller.
#include "TolvaneKit/networking/tags/SessionTagsAPI.h"

#include "TagsTestSupport.h"

#include <QtCore/QJsonArray>

using namespace tolvane;
using homesim::SimResponse;

namespace {

const QString kTags = QStringLiteral("/api/home/session-tags");

class SessionTagsAPITest : public test::TagsUsageTest {
protected:
    // Builds a new API object on each call, over the session the fixture owns, so no call may
    // still be running when the fixture goes away.
    SessionTagsAPI api() const { return SessionTagsAPI(client(), session.get()); }
    // The port belongs to the running server, so the expected header value has to be put together
    // at call time.
    QByteArray origin() { return QStringLiteral("http://127.0.0.1:%1").arg(server().port()).toUtf8(); }
};

// Reads the server's log after each call and looks only at the last request for the path, so every
// check has to come before the next call. The GET must carry neither a body nor the two headers
// that the writes need.
TEST_F(SessionTagsAPITest, IndexIsAPlainGetAndWritesCarryOriginAndJson)
{
    const SessionTagIndex index = test::runTask(api().index());
    EXPECT_TRUE(index.ok);
    EXPECT_FALSE(index.tags.isEmpty());
    ASSERT_TRUE(index.limits);
    const homesim::SimRequest get = server().requestsTo(kTags).last();
    EXPECT_EQ(get.method, "GET");
    EXPECT_FALSE(get.headers.contains("content-type"));
    EXPECT_FALSE(get.headers.contains("origin"));
    EXPECT_TRUE(get.body.isEmpty());

    const SessionTagIdentity who{"server", "claude", "s-api-rate"};
    // The trailing space in the tag is deliberate input: the body checked below still has it, so
    // the client sends the text untrimmed.
    const SessionTagUpdate added = test::runTask(api().add("Urgent ", who));
    EXPECT_EQ(added.session.id, "s-api-rate");
    const homesim::SimRequest post = server().requestsTo(kTags).last();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.header("content-type"), "application/json");
    EXPECT_EQ(post.header("origin"), origin());
    // QJsonObject equality ignores the order of members but not their number, so an extra or a
    // missing member in the body fails here.
    EXPECT_EQ(post.json().toObject(), (QJsonObject{{"action", "add"}, {"machine", "server"}, {"cli", "claude"},
                                                   {"id", "s-api-rate"}, {"tag", "Urgent "}}));
    test::runTask(api().remove("Urgent ", who));
    EXPECT_EQ(lastBody(kTags).value("action"), "remove");
}

// Compares whole bodies for the three kinds of target. The dryRun member is present only in the
// call that passes true; passing false leaves it out instead of sending false.
TEST_F(SessionTagsAPITest, CleanupBodiesPerTargetAndDryRun)
{
    const SessionTagIdentity parent{"server", "claude", "orch-7d41c2a9b3e5"};
    test::runTask(api().cleanup(SessionTagCleanupTarget::workers(), false));
    EXPECT_EQ(lastBody(kTags), (QJsonObject{{"action", "cleanup"}, {"scope", "workers"}}));
    test::runTask(api().cleanup(SessionTagCleanupTarget::parent(parent), true));
    EXPECT_EQ(lastBody(kTags), (QJsonObject{{"action", "cleanup"}, {"parent", parent.toJson()}, {"dryRun", true}}));
    // An empty selection still sends an empty sessions array, so the server can tell it from a
    // cleanup that names no target.
    test::runTask(api().cleanup(SessionTagCleanupTarget::sessions({}), false));
    EXPECT_EQ(lastBody(kTags), (QJsonObject{{"action", "cleanup"}, {"sessions", QJsonArray{}}}));
}

// Runs each kind of failed answer through index() and checks the text, the optional code and the
// HTTP status that the caller sees. Answers that cannot be read as an index name the path and have
// no code; proxy pages, 503s and lost connections share one text and one code.
TEST_F(SessionTagsAPITest, FailuresBecomeTheOwnersTexts)
{
    // The redirect case is followed to this page. Its final answer is therefore HTML with status
    // 200, yet it must be reported as signed out and not as the unavailable server that other HTML
    // means.
    server().route("GET", "/login", [](const homesim::SimRequest&) { return SimResponse::html("<html>sign in</html>"); });
    const struct {
        const char* name;
        SimResponse answer;
        QString message;
        std::optional<QString> code;
        // Status of the last answer received, or 0 when the connection ended without one. A 200
        // can stand beside a failure because a body may be unusable whatever its status says.
        int status;
    } cases[] = {
        {"HTML with 200", SimResponse::html("<!doctype html><html><body>proxy</body></html>", 200),
         "Tolvane is not answering. Your last view is kept.", QString("server_unavailable"), 200},
        {"redirect to the sign-in page", SimResponse::redirect("/login"), "You are signed out. Sign in again.",
         QString("not_authenticated"), 200},
        {"401", SimResponse::json(QJsonObject{{"error", "no"}}, 401), "You are signed out. Sign in again.",
         QString("not_authenticated"), 401},
        {"server text with its code", SimResponse::json(QJsonObject{{"error", "Tag too long"}, {"code", "tag_length"}}, 400),
         "Tag too long", QString("tag_length"), 400},
        {"503 without text", SimResponse::json(QJsonObject{}, 503), "Tolvane is not answering. Your last view is kept.",
         QString("server_unavailable"), 503},
        {"missing tags", SimResponse::json(QJsonObject{{"ok", true}}), "Unexpected answer from /api/home/session-tags.",
         std::nullopt, 200},
        {"one bad entry", SimResponse::json(QJsonObject{{"ok", true}, {"tags", QJsonArray{QJsonObject{{"machine", "m"}, {"cli", "c"}, {"id", "a"}, {"tags", QJsonArray{}}}, QJsonObject{{"machine", "m"}, {"id", "b"}, {"tags", QJsonArray{}}}}}}),
         "Unexpected answer from /api/home/session-tags.", std::nullopt, 200},
        {"missing comma inside one entry's workers",
         SimResponse::text(R"({"ok":true,"tags":[{"machine":"m","cli":"c","id":"a","tags":[],"workers":{"total":3 "live":1}}]})",
                           200, "application/json"),
         "Unexpected answer from /api/home/session-tags.", std::nullopt, 200},
        {"stray semicolon inside one entry's workers",
         SimResponse::text(R"({"ok":true,"tags":[{"machine":"m","cli":"c","id":"a","tags":[],"workers":{"total":3;"live":1}}]})",
                           200, "application/json"),
         "Unexpected answer from /api/home/session-tags.", std::nullopt, 200},
        {"cut connection", SimResponse::faulty(SimResponse::Fault::CloseConnection),
         "Tolvane is not answering. Your last view is kept.", QString("server_unavailable"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An ordinary answer is scripted for a single request. The cut connection gets -1, which
        // keeps the fault in force for more than one request, until the scripts are cleared.
        server().script("GET", kTags, c.answer, c.answer.fault == SimResponse::Fault::None ? 1 : -1);
        const SessionTagError e = failureOf<SessionTagError>(api().index());
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(e.status(), c.status);
        // Drops whatever is still scripted, above all the lasting fault, so that it cannot answer
        // the next request for this path.
        server().clearScripts();
    }
    // An answer that says ok false but reads is an answer.
    server().script("GET", kTags, SimResponse::json(QJsonObject{{"ok", false}, {"tags", QJsonArray{}}}));
    // The flag reaches the caller as data: with a readable tags array, ok false throws nothing.
    EXPECT_FALSE(test::runTask(api().index()).ok);
}

// Cancels a call whose request the server already holds, and expects a plain APIError of the
// cancelled kind instead of a SessionTagError with a text for the owner.
TEST_F(SessionTagsAPITest, CancelledCallStaysCancelled)
{
    SimResponse stall = SimResponse::faulty(SimResponse::Fault::Stall);
    server().script("GET", kTags, stall);
    CancellationToken token;
    // A QCoro task starts running when it is called, so the request goes out while the test waits
    // below, before anything awaits the task.
    QCoro::Task<SessionTagIndex> call = api().index(token);
    // Without this wait the token could be cancelled before the request left, and the test would
    // no longer cover a call in flight.
    test::waitUntil([&] { return server().hitCount(kTags) == 1; });
    token.cancel();
    const APIError e = failureOf<APIError>(std::move(call));
    EXPECT_EQ(e.kind(), APIError::Case::cancelled);
}

} // namespace

namespace {

// The index's byte road reads exactly what the value form reads, and names
// faults the same way.
TEST(SessionTagIndexBytes, ReadsWhatTheValueFormReads)
{
    // Readable documents in awkward shapes: ok after tags, unknown nested members, nulls in
    // optional places, a parent without a machine, partly filled workers, and repeated members.
    // For the repeated ok and tags, both readers must settle on the same occurrence.
    const char* docs[] = {
        R"({"ok":true,"tags":[]})",
        R"({"tags":[{"machine":"m","cli":"c","id":"1","tags":[{"name":"a"},{"name":"b","system":true,"color":null}]}],"ok":false,"extra":{"deep":[1,2,{"x":null}]}})",
        R"({"ok":true,"tags":[{"machine":"m","cli":"c","id":"1","tags":[],"parent":{"cli":"c","id":"p"},"workers":{"finished":2},"status":null}],"limits":null})",
        R"({"ok":true,"tags":[{"machine":"m","cli":"c","id":"1","tags":[{"name":"x","system":null}],"workers":{"total":3,"live":1},"status":"done","parent":null}],"limits":{"maxUserTags":2,"system":["w"],"palette":[]}})",
        R"({"ok":true,"ok":false,"tags":[{"id":"a","machine":"m","cli":"c","tags":[{"name":"1"}],"tags":[{"name":"2"}]}]})",
    };
    for (const char* doc : docs) {
        SCOPED_TRACE(doc);
        const QByteArray bytes(doc);
        const SessionTagIndex fast = SessionTagsAPI::decodeIndex(bytes);
        const SessionTagIndex slow = json::decode<SessionTagIndex>(json::parse(bytes), QString());
        // Compares the two results through toJson(), so a difference shows only in what toJson()
        // writes out.
        EXPECT_EQ(fast.toJson(), slow.toJson());
    }
    // The first five break the index's own rules: no ok, a bar in the machine name, a tag without
    // a name, a numeric id, and limits with only one member. Most of the rest are not valid JSON,
    // and the last is valid but not an object.
    const char* bad[] = {
        R"({"tags":[]})",
        R"({"ok":true,"tags":[{"machine":"m|x","cli":"c","id":"1","tags":[]}]})",
        R"({"ok":true,"tags":[{"machine":"m","cli":"c","id":"1","tags":[{"color":"blue"}]}]})",
        R"({"ok":true,"tags":[{"machine":"m","cli":"c","id":1,"tags":[]}]})",
        R"({"ok":true,"tags":[],"limits":{"maxUserTags":2}})",
        R"({"ok":true,"tags":[]} trailing)",
        // Bytes that are not JSON, wherever they are: inside a part read
        // tolerantly, or inside a member nobody reads.
        R"({"ok":true,"tags":[{"machine":"m","cli":"c","id":"1","tags":[],"workers":{"total":3 "live":1}}]})",
        R"({"ok":true,"tags":[{"machine":"m","cli":"c","id":"1","tags":[],"workers":{"total":3;"live":1}}]})",
        R"({"ok":true,"tags":[{"machine":"m","cli":"c","id":"1","tags":[],"workers":{"total":3,"live":1;}}]})",
        R"({"ok":true,"tags":[{"machine":"m","cli":"c","id":"1","tags":[],"note":{"a":1 "b":2}}]})",
        R"({"ok":true,"tags":[{"machine":"m","cli":"c","id":"1","tags":[{"name":"a","hint":{"x":1;}}]}]})",
        R"({"ok":true,"tags":[],"extra":[1;2]})",
        R"([])",
    };
    for (const char* doc : bad) {
        SCOPED_TRACE(doc);
        const QByteArray bytes(doc);
        // Stays empty unless the value form throws, which lets the assertion below tell a refusal
        // from a successful read.
        QString slowText;
        try {
            (void)json::decode<SessionTagIndex>(json::parse(bytes), QString());
        } catch (const JsonError& e) {
            slowText = e.text();
        }
        // Stops the test if the value form accepted the document or gave no text, since there
        // would be no reference to hold the byte form against.
        ASSERT_FALSE(slowText.isEmpty());
        try {
            (void)SessionTagsAPI::decodeIndex(bytes);
            // Reached only when decodeIndex() returned normally, which for these documents is
            // itself the failure.
            ADD_FAILURE() << "read";
        } catch (const JsonError& e) {
            EXPECT_EQ(e.text(), slowText);
        }
    }
}

} // namespace
