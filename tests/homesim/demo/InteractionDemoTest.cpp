// The demo fleet's CLI prompts and sign-in states: a poll echoes the session
// with a fresh reading, an answer is confirmed by an echoing receipt and
// moves the session to its next prompt, only a notice on screen can be
// dismissed, the scripted sessions answer as scripted, and wrongly shaped
// requests are refused.
#include "tests/support/DemoFleetTest.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

class InteractionDemoTest : public test::DemoFleetTest {
protected:
    // Expects a 200 on each poll; sessions scripted to fail are therefore read with signedIn
    // directly.
    QJsonObject poll(const QString& machine, const QString& cli, const QString& id)
    {
        const Reply reply = signedIn("GET", "/api/home/chat/interaction?machine=" + machine + "&cli=" + cli + "&id=" + id);
        EXPECT_EQ(reply.status, 200) << id.toStdString();
        return reply.json().toObject();
    }
    // Puts the session's identity in both the body and the query, since the route refuses a
    // request where the two differ. The body is taken by value, so the caller's object stays
    // unchanged and can be reused.
    Reply answer(const QString& machine, const QString& cli, const QString& id, QJsonObject body)
    {
        body.insert("machine", machine);
        body.insert("cli", cli);
        body.insert("id", id);
        return signedIn("POST", "/api/home/chat/interaction?machine=" + machine + "&cli=" + cli + "&id=" + id, body);
    }
};

TEST_F(InteractionDemoTest, APollEchoesTheSessionAndAnAnswerMovesToTheNextPrompt)
{
    const QJsonObject first = poll("server", "codex", "s-logrotate");
    EXPECT_EQ(first.value("ok"), QJsonValue(true));
    EXPECT_EQ(first.value("id").toString(), "s-logrotate");
    const QDateTime observed = QDateTime::fromString(first.value("observedAt").toString(), Qt::ISODateWithMs);
    // The difference is taken without its sign, so the reading may lie up to five seconds to
    // either side of the test's clock.
    EXPECT_LT(std::abs(observed.secsTo(QDateTime::currentDateTimeUtc())), 5);
    const QJsonObject prompt = first.value("interaction").toObject();
    EXPECT_EQ(prompt.value("id").toString(), "ip-logrotate-1");
    const QDateTime expires = QDateTime::fromString(prompt.value("expiresAt").toString(), Qt::ISODateWithMs);
    // More than 600 seconds must be left, so the prompt does not run out while the test works with
    // it.
    EXPECT_GT(QDateTime::currentDateTimeUtc().secsTo(expires), 10 * 60);
    // The same prompt keeps its expiry on the next read.
    EXPECT_EQ(poll("server", "codex", "s-logrotate").value("interaction").toObject().value("expiresAt"),
              prompt.value("expiresAt"));

    // An answer for a prompt no longer shown is refused without moving on.
    const Reply stale = answer("server", "codex", "s-logrotate",
                               {{"interactionId", "ip-old"}, {"action", "select"}, {"optionId", "now"}, {"requestId", "R1"}});
    // The refusal is in the body's ok field, so a client has to read it and not rely on the status
    // alone.
    EXPECT_EQ(stale.json().toObject().value("ok"), QJsonValue(false));
    // This names the first prompt again, so it can succeed only if the stale answer left that
    // prompt on screen.
    const Reply good = answer("server", "codex", "s-logrotate",
                              {{"interactionId", "ip-logrotate-1"}, {"action", "select"}, {"optionId", "now"}, {"requestId", "R2"}});
    ASSERT_EQ(good.status, 200);
    const QJsonObject receipt = good.json().toObject();
    EXPECT_EQ(receipt.value("status").toString(), "submitted");
    // The receipt repeats the request's own id, R2 and not the R1 refused before, which ties it to
    // this answer.
    EXPECT_EQ(receipt.value("requestId").toString(), "R2");
    EXPECT_EQ(receipt.value("interactionId").toString(), "ip-logrotate-1");
    const QJsonObject next = poll("server", "codex", "s-logrotate").value("interaction").toObject();
    // The answer moved the session from its choice prompt to a notice, which the dismissal below
    // names as ip-logrotate-2.
    EXPECT_EQ(next.value("kind").toString(), "notice");

    // Only the notice on screen is dismissed; then the session waits on nothing.
    const QJsonObject dismissBody{{"machine", "server"}, {"cli", "codex"}, {"id", "s-logrotate"}, {"interactionId", "ip-logrotate-2"}};
    EXPECT_EQ(signedIn("POST", "/api/home/chat/interaction/dismiss", dismissBody).json().toObject().value("ok"), QJsonValue(true));
    // With nothing left to show, the key is absent from the poll and not set to null.
    EXPECT_FALSE(poll("server", "codex", "s-logrotate").contains("interaction"));
    // The same body a second time is refused, because the notice it names is no longer on screen.
    EXPECT_EQ(signedIn("POST", "/api/home/chat/interaction/dismiss", dismissBody).json().toObject().value("ok"), QJsonValue(false));
}

TEST_F(InteractionDemoTest, ScriptedSessionsAnswerAsScripted)
{
    const QJsonObject stale = poll("server", "claude", "sim-stale");
    const QDateTime observed = QDateTime::fromString(stale.value("observedAt").toString(), Qt::ISODateWithMs);
    // This session's reading is over a minute old, where an ordinary poll is at most a few seconds
    // old.
    EXPECT_GT(observed.secsTo(QDateTime::currentDateTimeUtc()), 60);
    // Asked about one session, the route names another, so a client has to compare the id in the
    // answer with the one it asked for.
    EXPECT_EQ(poll("server", "claude", "sim-foreign").value("id").toString(), "s-logrotate");
    EXPECT_EQ(signedIn("GET", "/api/home/chat/interaction?machine=server&cli=claude&id=sim-poll-html").status, 500);

    const QJsonObject body{{"interactionId", "ip-scripted"}, {"action", "select"}, {"optionId", "yes"}, {"requestId", "R9"}};
    // Each scripted session gets one field of the receipt wrong: a request id other than the R9
    // sent, a status of "queued" where an ordinary answer says "submitted", or ok set to false.
    const struct {
        const char* id;
        const char* key;
        QJsonValue value;
    } receipts[] = {{"sim-wrong-request", "requestId", "00000000-0000-0000-0000-000000000000"},
                    {"sim-queued", "status", "queued"},
                    {"sim-not-ok", "ok", false}};
    for (const auto& r : receipts)
        EXPECT_EQ(answer("server", "claude", r.id, body).json().toObject().value(r.key), r.value) << r.id;
    const Reply html = answer("server", "claude", "sim-answer-html", body);
    EXPECT_EQ(html.status, 500);
    // The error body is HTML and not JSON, so a client that parses it finds no message there.
    EXPECT_TRUE(html.body.startsWith("<html>"));
}

TEST_F(InteractionDemoTest, TheSignedOutSessionNeedsASignInAndOthersAreSignedIn)
{
    const Reply out = signedIn("GET", "/api/home/auth/status?machine=server&cli=claude&id=s-grafana");
    ASSERT_EQ(out.status, 200);
    const QJsonObject status = out.json().toObject();
    EXPECT_EQ(status.value("state").toString(), "sign_in_required");
    // A signed-out session comes with a link for the sign-in, and it must be an https address.
    EXPECT_TRUE(status.value("signInUrl").toString().startsWith("https://"));
    EXPECT_EQ(status.value("id").toString(), "s-grafana");
    const QJsonObject in = signedIn("GET", "/api/home/auth/status?machine=server&cli=codex&id=s-logrotate").json().toObject();
    // The same route answers for a session whose CLI is signed in, and echoes the machine it was
    // asked about.
    EXPECT_EQ(in.value("state").toString(), "signed_in");
    EXPECT_EQ(in.value("machine").toString(), "server");
}

TEST_F(InteractionDemoTest, WronglyShapedRequestsAreRefused)
{
    // The id is missing here, and in the next request the CLI as well; both are needed to name a
    // session.
    EXPECT_EQ(signedIn("GET", "/api/home/chat/interaction?machine=server&cli=codex").status, 400);
    EXPECT_EQ(signedIn("GET", "/api/home/auth/status?machine=server").status, 400);
    // The body names another session than the query.
    QJsonObject body{{"machine", "server"}, {"cli", "codex"}, {"id", "s-other"}, {"interactionId", "ip-logrotate-1"},
                     {"action", "select"}, {"requestId", "R"}};
    EXPECT_EQ(signedIn("POST", "/api/home/chat/interaction?machine=server&cli=codex&id=s-logrotate", body).status, 400);
    // The id now agrees with the query, so the missing requestId is the one thing left to cause
    // the refusal.
    body["id"] = "s-logrotate";
    body.remove("requestId");
    EXPECT_EQ(signedIn("POST", "/api/home/chat/interaction?machine=server&cli=codex&id=s-logrotate", body).status, 400);
    // Not signed in: refused.
    EXPECT_EQ(send("GET", "/api/home/chat/interaction?machine=server&cli=codex&id=s-logrotate").status, 401);
}

} // namespace
} // namespace tolvane
