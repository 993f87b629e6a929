/*
 * Checks without a server how access targets, tail answers, kill requests and kill answers are
 * read from JSON and written back. Most tests run a table of JSON texts through decodeError, which
 * gives the error text or nothing, and through decodeText, which lets the error escape. Error
 * texts are compared in full, so the wording of the decoders is fixed here too. A target leads to
 * a kill request; the answer to it either confirms that request or is turned into a
 * SessionKillFailure.
 */
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/models/sessions/SessionKillFailure.h"
#include "TolvaneKit/models/sessions/SessionKillRequest.h"
#include "TolvaneKit/models/sessions/SessionKillResponse.h"
#include "TolvaneKit/models/sessions/SessionTailResponse.h"
#include "TolvaneKit/models/sessions/SessionTailSnapshotState.h"

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

using namespace tolvane;
using namespace tolvane::test;

TEST(SessionAccessTarget, DecodingAndIdentity)
{
    // A null error means that the text must decode.
    struct Case {
        const char* json;
        const char* error;
    };
    // A null machine is accepted while a null cli is not. The session id is read from "sessionID"
    // alone; an "id" member does not stand in for it.
    const Case cases[] = {
        {R"({"machine":"server","cli":"codex","sessionID":"s1","title":"T"})", nullptr},
        {R"({"machine":"server","cli":"codex","sessionID":"s1"})", "title: missing"},
        {R"({"machine":"server","cli":"codex","id":"s1","title":"T"})", "sessionID: missing"},
        {R"({"cli":"codex","sessionID":"s1","title":"T"})", "machine: missing"},
        {R"({"machine":null,"cli":"codex","sessionID":"s1","title":"T"})", nullptr},
        {R"({"machine":"server","cli":null,"sessionID":"s1","title":"T"})", "cli: is null"},
        {R"({"machine":"server","cli":"codex","sessionID":"s1","title":5})", "title: expected text, found a number"},
        {R"({"machine":"a|b","cli":"codex","sessionID":"s1","title":"T"})",
         "machine: a machine or CLI key must not contain \"|\""},
    };
    for (const Case& c : cases) {
        const std::optional<QString> error = decodeError<SessionAccessTarget>(c.json);
        // If a text decodes against expectation, the placeholder "<decoded>" makes the comparison
        // fail with a readable message instead of reading an empty optional.
        if (c.error) EXPECT_EQ(error.value_or("<decoded>"), QString::fromUtf8(c.error)) << c.json;
        else EXPECT_FALSE(error) << c.json;
    }

    // The second target differs from the first only in its machine and the third only in its
    // title.
    const SessionAccessTarget server{MachineID::server(), CLIKind::claude(), "abc", "One"};
    const SessionAccessTarget local{MachineID::mac(), CLIKind::claude(), "abc", "One"};
    const SessionAccessTarget renamed{MachineID::server(), CLIKind::claude(), "abc", "Two"};
    EXPECT_EQ(server.id(), "server|claude|abc");
    EXPECT_EQ(local.id(), "mac|claude|abc");
    EXPECT_NE(server.id(), local.id());
    EXPECT_EQ(server.id(), renamed.id());
    // The title counts for equality but not for id(). Two targets with one id can therefore both
    // sit in a set, and code that wants one entry per session has to compare ids.
    EXPECT_NE(server, renamed);
    EXPECT_EQ((QSet<SessionAccessTarget>{server, renamed}).size(), 2);
    // A "|" is allowed in the session id, which comes last in the key. The machine and CLI parts
    // must not contain it, or the key could be split in more than one way.
    EXPECT_EQ(SessionAccessTarget({MachineID::server(), CLIKind::claude(), "a|b", "T"}).id(), "server|claude|a|b");
    EXPECT_EQ(SessionAccessTarget::fromJson(server.toJson(), QString()), server);
}

TEST(SessionTailResponse, DecodingTable)
{
    // The %1 sits just before the closing brace, so each extra text must begin with its own comma;
    // an empty one leaves the object as it is.
    const char* base = R"({"ok":true,"machine":"server","cli":"claude","id":"s1","source":"pane","tail":"","observedAt":"t"%1})";
    struct Case {
        const char* extra;
        const char* error;
        std::optional<qint64> idle;
    };
    // A missing and a null idleSec both give no value. A fraction such as 1.5 is an error and is
    // not rounded.
    const Case cases[] = {
        {"", nullptr, std::nullopt},
        {R"(,"idleSec":null)", nullptr, std::nullopt},
        {R"(,"idleSec":42)", nullptr, 42},
        {R"(,"idleSec":1.5)", "idleSec: expected a whole number that fits 64 bits", std::nullopt},
    };
    for (const Case& c : cases) {
        const QByteArray json = QString::fromUtf8(base).arg(QString::fromUtf8(c.extra)).toUtf8();
        const std::optional<QString> error = decodeError<SessionTailResponse>(json.constData());
        if (c.error) {
            EXPECT_EQ(error.value_or("<decoded>"), QString::fromUtf8(c.error));
            // The texts that must fail stop here, because decodeText below would throw for them.
            continue;
        }
        ASSERT_FALSE(error) << error->toStdString();
        EXPECT_EQ(decodeText<SessionTailResponse>(json.constData()).idleSec, c.idle);
    }

    // Source names are matched with their exact case, so "Pane" fails like the unknown "screen".
    // An empty tail is valid, as the base text shows, but a null one is not.
    const char* failing[][2] = {
        {R"({"ok":true,"machine":"server","cli":"claude","id":"s1","source":"screen","tail":"","observedAt":"t"})",
         "source: expected \"pane\", \"transcript\" or \"none\""},
        {R"({"ok":true,"machine":"server","cli":"claude","id":"s1","source":"Pane","tail":"","observedAt":"t"})",
         "source: expected \"pane\", \"transcript\" or \"none\""},
        {R"({"ok":true,"machine":"server","cli":"claude","id":"s1","source":"pane","tail":""})", "observedAt: missing"},
        {R"({"ok":true,"machine":"server","cli":"claude","id":"s1","source":"pane","tail":null,"observedAt":"t"})",
         "tail: is null"},
    };
    for (const auto& f : failing) EXPECT_EQ(decodeError<SessionTailResponse>(f[0]).value_or("<decoded>"), f[1]);

    const auto refused = decodeText<SessionTailResponse>(
        R"({"ok":false,"machine":7,"cli":"claude","id":"s1","source":"transcript","tail":"x","observedAt":"t"})");
    EXPECT_FALSE(refused.ok);
    // A machine given as a number does not fail the answer; it becomes a default MachineID.
    EXPECT_EQ(refused.machine, MachineID());
    EXPECT_EQ(refused.source, SessionTailSource::transcript);
    // An empty idleSec is left out when writing, not written as null.
    EXPECT_FALSE(refused.toJson().contains("idleSec"));
}

TEST(SessionTailSource, NamesAndSnapshotState)
{
    EXPECT_EQ(SessionTailSources::displayName(SessionTailSource::pane), "Live pane");
    EXPECT_EQ(SessionTailSources::displayName(SessionTailSource::transcript),
              QString::fromUtf8("Saved history snapshot \xE2\x80\x94 not a live screen"));
    EXPECT_EQ(SessionTailSources::displayName(SessionTailSource::none), "No output");
    EXPECT_FALSE(SessionTailSources::fromString("Pane"));

    // The two answers differ only in their tail, which is enough to tell later which one the state
    // holds.
    SessionTailResponse a;
    a.tail = QStringLiteral("a");
    SessionTailResponse b;
    b.tail = QStringLiteral("b");
    SessionTailSnapshotState state;
    EXPECT_FALSE(state.latest());
    // Clearing a state that never held a snapshot is allowed and changes nothing.
    state.clearForFailure();
    EXPECT_FALSE(state.latest());
    state.record(a);
    state.record(b);
    ASSERT_TRUE(state.latest());
    // record replaces the earlier snapshot, so only the second one is left.
    EXPECT_EQ(state.latest()->tail, "b");
    // A failure drops the snapshot, so the output of an earlier read is not shown as if it were
    // current.
    state.clearForFailure();
    EXPECT_FALSE(state.latest());
}

TEST(SessionKill, RequestBodyBytes)
{
    const SessionKillRequest fromTarget =
        SessionKillRequest::fromTarget(SessionAccessTarget{MachineID::server(), CLIKind::codex(), "a1", "Never sent"});
    EXPECT_EQ(fromTarget.toBody(), QByteArray(R"({"machine":"server","cli":"codex","id":"a1"})"));
    // The quote and the backslash are escaped in the body, while the slash and the accented letter
    // are sent unchanged, the letter as its UTF-8 bytes.
    const SessionKillRequest escaped{MachineID::mac(), CLIKind::claude(), "quote\"and\\slash/é"};
    EXPECT_EQ(escaped.toBody(), QByteArray(R"({"machine":"mac","cli":"claude","id":"quote\"and\\slash/é"})"));
    EXPECT_EQ(decodeError<SessionKillRequest>(R"({"machine":"server","cli":"codex"})").value_or(""), "id: missing");
    // The way through a JSON object and back must give the same bytes, including the order of the
    // members.
    EXPECT_EQ(SessionKillRequest::fromJson(fromTarget.toJson(), QString()).toBody(), fromTarget.toBody());
}

TEST(SessionKill, ResponseDecodingAndConfirmation)
{
    const SessionKillRequest request{MachineID::server(), CLIKind::claude(), "a1"};
    struct Case {
        const char* json;
        const char* error;
        bool confirms;
    };
    // Confirmation needs machine, cli and id equal to the request and preservedHistory set to
    // true. One differing id, one missing machine or a false flag is enough to deny it, even
    // though "ok" is true.
    const Case cases[] = {
        {R"({"ok":true})", nullptr, false},
        {R"({"ok":true,"machine":"server","cli":"claude","id":"a1","preservedHistory":false})", nullptr, false},
        {R"({"ok":true,"machine":"server","cli":"claude","id":"a1","preservedHistory":true})", nullptr, true},
        {R"({"ok":true,"machine":"server","cli":"claude","id":"a2","preservedHistory":true})", nullptr, false},
        {R"({"ok":true,"cli":"claude","id":"a1","preservedHistory":true})", nullptr, false},
        {R"({"ok":true,"machine":null,"name":null,"error":null})", nullptr, false},
        {R"({"machine":"server"})", "ok: missing", false},
        {R"({"ok":true,"preservedHistory":"yes"})", "preservedHistory: expected true or false, found text", false},
        {R"({"ok":false,"code":7})", "code: expected text, found a number", false},
    };
    for (const Case& c : cases) {
        const std::optional<QString> error = decodeError<SessionKillResponse>(c.json);
        if (c.error) {
            EXPECT_EQ(error.value_or("<decoded>"), QString::fromUtf8(c.error)) << c.json;
            continue;
        }
        ASSERT_FALSE(error) << c.json;
        EXPECT_EQ(decodeText<SessionKillResponse>(c.json).confirms(request), c.confirms) << c.json;
    }
    // A number still counts as a machine that was given and becomes a default MachineID; null
    // leaves the member empty.
    EXPECT_EQ(decodeText<SessionKillResponse>(R"({"ok":true,"machine":5})").machine, MachineID());
    EXPECT_FALSE(decodeText<SessionKillResponse>(R"({"ok":true,"machine":null})").machine);
}

TEST(SessionKill, FailureTexts)
{
    struct Case {
        const char* json;
        const char* expected;
    };
    // An error text that is present is used as it stands, even when empty; a null or missing one
    // brings in the default sentence. A code that is not empty is added in parentheses.
    const Case cases[] = {
        {R"({"ok":false})", "The session could not be killed."},
        {R"({"ok":false,"code":"E42"})", "The session could not be killed. (E42)"},
        {R"({"ok":false,"error":"Not running","code":""})", "Not running"},
        {R"({"ok":false,"error":""})", ""},
        {R"({"ok":false,"error":null,"code":"busy"})", "The session could not be killed. (busy)"},
    };
    for (const Case& c : cases) {
        const SessionKillFailure failure(409, decodeText<SessionKillResponse>(c.json));
        EXPECT_EQ(failure.errorDescription(), QString::fromUtf8(c.expected)) << c.json;
        // what() must give the same text as errorDescription. It is wrapped in a std::string so
        // that characters are compared and not pointers.
        EXPECT_EQ(std::string(failure.what()), c.expected);
        EXPECT_EQ(failure.statusCode(), 409);
    }
}

TEST(SessionKill, RefusedAnswersRaiseTheFailure)
{
    // Gives true only if the failure was thrown and carries the status that was passed in.
    const auto refused = [](int status, const char* json) {
        try {
            SessionKillFailure::throwIfRefused(status, decodeText<SessionKillResponse>(json));
            return false;
        } catch (const SessionKillFailure& failure) {
            return failure.statusCode() == status;
        }
    };
    // The calls probe both edges of the success range: 200 and 299 pass, 199 and 300 are refused
    // even when "ok" is true. A false preservedHistory alone is no refusal.
    EXPECT_FALSE(refused(200, R"({"ok":true})"));
    EXPECT_FALSE(refused(299, R"({"ok":true,"preservedHistory":false})"));
    EXPECT_TRUE(refused(200, R"({"ok":false})"));
    EXPECT_TRUE(refused(300, R"({"ok":true})"));
    EXPECT_TRUE(refused(199, R"({"ok":true})"));

    // A failure is only built from a body that decodes as a kill answer. An HTML page or an object
    // without "ok" gives nothing, and the caller has to report the status some other way.
    const std::optional<SessionKillFailure> fromBody =
        SessionKillFailure::fromRefusedBody(500, R"({"ok":false,"error":"Busy","code":"E7"})");
    ASSERT_TRUE(fromBody);
    EXPECT_EQ(fromBody->errorDescription(), "Busy (E7)");
    EXPECT_EQ(fromBody->statusCode(), 500);
    EXPECT_FALSE(SessionKillFailure::fromRefusedBody(502, "<html>Bad gateway</html>"));
    EXPECT_FALSE(SessionKillFailure::fromRefusedBody(500, R"({"error":"no ok"})"));
}
