// The RUDEZ client against the stand-in server: the read and the change as
// sent, tolerant state answers, refusals and answers of the wrong kind.
#include "TolvaneKit/networking/rudez/SessionRudezAPI.h"

#include "../tags/TagsTestSupport.h"

#include <QtCore/QJsonArray>

using namespace tolvane;
using homesim::SimResponse;

namespace {

const QString kRudez = QStringLiteral("/api/home/session-rudez");
const SessionTagIdentity kMain{"server", "claude", "5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11"};

class SessionRudezAPITest : public test::TagsUsageTest {
protected:
    // Builds a fresh API object per call, but over the fixture's one session, so requests from
    // separate calls share it.
    SessionRudezAPI api() const { return SessionRudezAPI(client(), session.get()); }
};

TEST_F(SessionRudezAPITest, ReadsTheDemoLinkAndItsChoices)
{
    const SessionRudezState s = test::runTask(api().state(kMain));
    // The link is optional in the state, so this stops the test before the dereference below.
    ASSERT_TRUE(s.rudez);
    EXPECT_EQ(s.rudez->id, "rz-backup-fixer");
    EXPECT_EQ(s.clis.size(), 3);
    EXPECT_EQ(s.sessions.size(), 4);
    const auto [cli, model] = SessionRudezDefaults::pick(s);
    EXPECT_EQ(cli, "tolvane");
    EXPECT_EQ(model, "deepseek-v3-flash");
    const homesim::SimRequest get = server().requestsTo(kRudez).last();
    EXPECT_EQ(get.method, "GET");
    // A plain read carries neither header; the change test below expects both of them on the PUT.
    EXPECT_FALSE(get.headers.contains("origin"));
    EXPECT_FALSE(get.headers.contains("content-type"));
}

TEST_F(SessionRudezAPITest, ChangesGoOutAsPutsAndComeBackAsTheNewState)
{
    const SessionTagIdentity main{"workstation", "claude", "s-onboarding"};
    const SessionRudezState created = test::runTask(api().apply(SessionRudezChange::create("codex", "gpt-5-codex"), main));
    ASSERT_TRUE(created.rudez);
    EXPECT_EQ(created.rudez->cli, "codex");
    // The last request on this path is still the PUT, so the state returned by apply comes from
    // the reply to the change itself and not from a second read.
    const homesim::SimRequest put = server().requestsTo(kRudez).last();
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.header("content-type"), "application/json");
    EXPECT_EQ(put.header("origin"), QStringLiteral("http://127.0.0.1:%1").arg(server().port()).toUtf8());

    const SessionRudezState removed = test::runTask(api().apply(SessionRudezChange::none(), main));
    EXPECT_FALSE(removed.rudez);
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. Removing a link
    // sends no CLI or model key at all, rather than empty ones.
    EXPECT_EQ(server().requestsTo(kRudez).last().json().toObject().keys(), (QStringList{"action", "session"}));
}

TEST_F(SessionRudezAPITest, TolerantAnswersAndRefusals)
{
    // A reply without "ok" is accepted and gives a default state. An explicit false is what turns
    // a reply into a refusal, as the first rows of the table below show.
    scriptJson("GET", kRudez, "{}");
    const SessionRudezState empty = test::runTask(api().state(kMain));
    EXPECT_EQ(empty, SessionRudezState{});

    // The unusable "choices" entry leaves both lists empty without failing the read, and the
    // default CLI beside it is still taken over.
    scriptJson("GET", kRudez, R"({"ok":true,"choices":[{"id":"x"}],"defaultCli":"codex"})");
    const SessionRudezState listed = test::runTask(api().state(kMain));
    EXPECT_TRUE(listed.clis.isEmpty());
    EXPECT_TRUE(listed.sessions.isEmpty());
    EXPECT_EQ(listed.defaultCli, "codex");

    // Status is 0 when the server refuses inside a normal JSON reply or never answers, and the
    // HTTP status otherwise. A server text replaces the fallback even when it is empty, so an
    // "error" of "" gives an empty message. The HTML rows differ in their path because a read
    // carries the session in the query, while a change carries it in the body.
    const struct {
        const char* name;
        bool change;
        SimResponse answer;
        QString message;
        std::optional<QString> code;
        int status;
    } cases[] = {
        {"read refused", false, SimResponse::json(QJsonObject{{"ok", false}}), "The RUDEZ link could not be loaded.",
         std::nullopt, 0},
        {"change refused", true, SimResponse::json(QJsonObject{{"ok", false}}), "The RUDEZ link could not be saved.",
         std::nullopt, 0},
        {"refused with text", true, SimResponse::json(QJsonObject{{"ok", false}, {"error", ""}}), "", std::nullopt, 0},
        {"HTML change", true, SimResponse::html("<html><body>proxy</body></html>"),
         "Unexpected answer from /api/home/session-rudez.", std::nullopt, 200},
        {"HTML read", false, SimResponse::html("<html></html>"),
         "Unexpected answer from /api/home/session-rudez?machine=server&cli=claude&id=5f0c6a1e-2b7d-4c1e-9a57-0d4f3b2e8c11.",
         std::nullopt, 200},
        {"signed out", false, SimResponse::json(QJsonObject{}, 401), "You are signed out. Sign in again.",
         QString("not_authenticated"), 401},
        {"server text", true, SimResponse::json(QJsonObject{{"error", "No such CLI"}}, 422), "No such CLI", std::nullopt, 422},
        {"no answer", false, SimResponse::faulty(SimResponse::Fault::CloseConnection),
         "Tolvane is not answering. Your last view is kept.", QString("server_unavailable"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The script is registered on the bare path and still catches reads that add a query. An
        // ordinary answer is scripted with a count of 1, a connection fault with -1.
        server().script(c.change ? "PUT" : "GET", kRudez, c.answer, c.answer.fault == SimResponse::Fault::None ? 1 : -1);
        const SessionTagError e = c.change ? failureOf<SessionTagError>(api().apply(SessionRudezChange::none(), kMain))
                                           : failureOf<SessionTagError>(api().state(kMain));
        EXPECT_EQ(e.message(), c.message);
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(e.status(), c.status);
        // Drops what is left of this row's script so that it cannot answer the next row.
        server().clearScripts();
    }
}

TEST_F(SessionRudezAPITest, QueryValuesAreEscapedAndACancelReadsNotAnswering)
{
    scriptJson("GET", kRudez, "{}");
    // Each value holds a character that would break an unescaped query. A raw "c&d", for example,
    // would end the cli value at "c" and start a new parameter named "d".
    test::runTask(api().state(SessionTagIdentity{"my box", "c&d", "a=b c"}));
    const homesim::SimRequest get = server().requestsTo(kRudez).last();
    EXPECT_EQ(get.queryValue("machine"), "my box");
    EXPECT_EQ(get.queryValue("cli"), "c&d");
    EXPECT_EQ(get.queryValue("id"), "a=b c");

    server().script("GET", kRudez, SimResponse::faulty(SimResponse::Fault::Stall));
    CancellationToken token;
    // A QCoro task starts running when it is created, so the request is already under way before
    // anything awaits it.
    QCoro::Task<SessionRudezState> read = api().state(kMain, token);
    // The escaped read above was the first hit, so a count of 2 shows that the stalled request has
    // reached the server. Cancelling earlier could end the read before it was sent.
    test::waitUntil([&] { return server().hitCount(kRudez) == 2; });
    token.cancel();
    const SessionTagError e = failureOf<SessionTagError>(std::move(read));
    // A cancelled read ends in the same text and status 0 as the closed connection in the table
    // above, so callers see one kind of failure for both.
    EXPECT_EQ(e.message(), "Tolvane is not answering. Your last view is kept.");
    EXPECT_EQ(e.status(), 0);
}

} // namespace
