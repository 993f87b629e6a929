// Records read straight from bytes: the same records and the same error
// texts as the value form, and bad input of every kind fails cleanly.
#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/chat/SessionConversationPage.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "homesim/DemoFleet.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

#include <functional>

using namespace tolvane;

namespace {

/// A small record with a whole-number member, read through the shared table.
struct Counter {
    QString name;
    qint64 count = 0;
    template <class Node> static Counter readNode(Node& node)
    {
        Counter c;
        bool hasCount = false;
        node.members([&](const json::Key& key, Node& v) {
            if (key == QLatin1StringView("name")) c.name = json::required<QString>(v);
            else if (key == QLatin1StringView("count")) {
                c.count = json::required<qint64>(v);
                hasCount = true;
            }
        });
        if (!hasCount) node.absent(QLatin1StringView("count"), [](Node& m) { json::requirePresent(m); });
        return c;
    }
};

struct CounterList {
    QList<Counter> items;
    template <class Node> static CounterList readNode(Node& node)
    {
        CounterList l;
        node.members([&](const json::Key& key, Node& v) {
            if (key == QLatin1StringView("items")) l.items = json::read<QList<Counter>>(v);
        });
        return l;
    }
};

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const JsonError& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

/// A stand-in server fixture as indented bytes (blanks between tokens too).
QByteArray fixture(const QString& name)
{
    return QJsonDocument(homesim::DemoFleet::fixture(name)).toJson(QJsonDocument::Indented);
}

const QByteArray kEvent = R"({"eventId":"e1","type":"assistant.output","source":"native","content":"a \"quoted\" \u00e9 text\nline","createdAt":"2025-06-01T08:00:00Z","replacesEventId":"e0","receipt":{"clientEventId":"c1","status":"delivered","stage":"terminal_written"},"revisionEventIDs":["r2","r1"],"origin":7,"from":{"title":"T","cli":"codex"},"replyTo":{"eventId":"x","origin":"owner"},"userTurn":true,"renderAs":"card","turnNarration":"no","unknown":{"deep":[1,2,{"x":null}]}})";

QByteArray page(const QByteArray& events, const QByteArray& rest = R"("hasMore":false,"nextCursor":"c")")
{
    return R"({"ok":true,"machine":"server","cli":"codex","id":"a1","events":[)" + events + "]," + rest + "}";
}

} // namespace

/// Whether T reads `bytes` on the byte road itself (no fallback to the value form).
template <class T> bool readsBytesDirectly(const QByteArray& bytes)
{
    return json::bytes::readDocument(bytes, [](json::BytesNode& root) { T::readNode(root); });
}

TEST(JsonBytes, RecordsMatchTheValueForm)
{
    // Aliases, lenient members, escapes, nested records and unknown members.
    const SessionConversationEvent fromBytes = SessionConversationEvent::fromBytes(kEvent);
    const SessionConversationEvent fromValue = SessionConversationEvent::fromJson(json::parse(kEvent));
    EXPECT_EQ(fromBytes, fromValue);
    EXPECT_EQ(fromBytes.at, QStringLiteral("2025-06-01T08:00:00Z"));
    EXPECT_EQ(fromBytes.revisionOf, QStringLiteral("e0"));
    EXPECT_EQ(fromBytes.content, QStringLiteral("a \"quoted\" \u00e9 text\nline"));
    EXPECT_FALSE(fromBytes.origin.has_value());
    EXPECT_FALSE(fromBytes.turnNarration.has_value());
    ASSERT_TRUE(fromBytes.receipt);
    EXPECT_EQ(fromBytes.receipt->status, QStringLiteral("delivered"));

    const QByteArray pageBytes = page(kEvent + "," + kEvent);
    const SessionConversationPage p = SessionConversationPage::fromBytes(pageBytes);
    EXPECT_EQ(p.events.size(), 2);
    EXPECT_EQ(p.events, SessionConversationPage::fromJson(json::parse(pageBytes)).events);
    EXPECT_EQ(p.nextCursor, QStringLiteral("c"));

    const QByteArray search = fixture(QStringLiteral("session-search"));
    ASSERT_FALSE(search.isEmpty());
    const FleetSessionSearchResponse a = FleetSessionSearchResponse::fromBytes(search);
    const FleetSessionSearchResponse b = FleetSessionSearchResponse::fromJson(json::parse(search), QString());
    EXPECT_FALSE(a.sessions.isEmpty());
    EXPECT_EQ(a.sessions, b.sessions);
    EXPECT_EQ(a.errors, b.errors);
    EXPECT_EQ(a.toJson(), b.toJson());

    // Good answers never take the slow road.
    EXPECT_TRUE(readsBytesDirectly<SessionConversationEvent>(kEvent));
    EXPECT_TRUE(readsBytesDirectly<SessionConversationPage>(pageBytes));
    EXPECT_TRUE(readsBytesDirectly<FleetSessionSearchResponse>(search));
}

TEST(JsonBytes, NumbersAreReadAsTheyWereSent)
{
    // A number "created" keeps its text form; the activity time follows it.
    const QByteArray search = R"({"ok":true,"errors":{},"sessions":[{"machine":"m","machineName":"M","cli":"codex","cliName":"Codex","id":"s","title":"t","live":false,"resumable":true,"local":false,"attached":false,"cwd":"/","created":1765000000000}]})";
    const FleetSessionSearchResponse a = FleetSessionSearchResponse::fromBytes(search);
    ASSERT_EQ(a.sessions.size(), 1);
    EXPECT_EQ(a.sessions[0].created(), QStringLiteral("1765000000000.0"));
    EXPECT_EQ(a.sessions[0].cachedActivitySeconds(), 1765000000.0);
    EXPECT_EQ(a.sessions, FleetSessionSearchResponse::fromJson(json::parse(search), QString()).sessions);
}

TEST(JsonBytes, WholeNumbersAreExactAtBothEndsOfTheRange)
{
    struct Case {
        const char* number;
        const char* expected; // the number read, or the error text
    };
    const Case cases[] = {
        {"9223372036854775807", "9223372036854775807"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775808", "items[0].count: expected a whole number that fits 64 bits"},
        {"-9223372036854775809", "items[0].count: expected a whole number that fits 64 bits"},
        {"123456789012345678901234567890", "items[0].count: expected a whole number that fits 64 bits"},
        {"-9.223372036854775809e18", "items[0].count: expected a whole number that fits 64 bits"},
        {"1e19", "items[0].count: expected a whole number that fits 64 bits"},
        {"2.5", "items[0].count: expected a whole number that fits 64 bits"},
        {"4.0", "4"},
        {"1e3", "1000"},
        {"\"7\"", "items[0].count: expected a whole number, found text"},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = QByteArray(R"({"items":[{"name":"a","count":)") + c.number + "}]}";
        QString got;
        try {
            got = QString::number(json::bytes::decode<CounterList>(bytes).items.at(0).count);
        } catch (const JsonError& e) {
            got = e.text();
        }
        EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.number;
    }
}

TEST(JsonBytes, BadInputFailsWithItsKeyPathAndNeverCrashes)
{
    const QByteArray good = page(R"({"eventId":"e1","type":"t","source":"s"})");
    QByteArray deep;
    for (int i = 0; i < 10000; ++i) deep += '[';
    for (int i = 0; i < 10000; ++i) deep += ']';
    QByteArray truncated = good;
    truncated.chop(good.size() / 2);

    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected; // exact text, or a prefix ending in "…"
    };
    const Case cases[] = {
        {"page ok of the wrong type", page("", R"("hasMore":false,"ok2":1)").replace(R"("ok":true)", R"("ok":"yes")"),
         "ok: expected true or false, found text"},
        {"machine null", page("", R"("hasMore":false)").replace(R"("machine":"server")", R"("machine":null)"),
         "machine: is null"},
        {"cli of the wrong type", page("", R"("hasMore":false)").replace(R"("cli":"codex")", R"("cli":5)"),
         "cli: expected text, found a number"},
        {"events not a list", R"({"ok":true,"machine":"m","cli":"c","id":"i","events":{},"hasMore":false})",
         "events: expected a list, found an object"},
        {"missing required key", page("", R"("nextCursor":"c")"), "hasMore: missing"},
        {"event id of the wrong type", page(R"({"eventId":1,"type":"t","source":"s"})"),
         "events[0].eventId: expected text, found a number"},
        {"event member of the wrong type", page(R"({"eventId":"e1","type":"t","source":"s","at":5})"),
         "events[0].at: expected text, found a number (event e1)"},
        {"event missing its type", page(R"({"eventId":"e1","source":"s"})"), "events[0].type: missing (event e1)"},
        {"event not an object", page(R"(true)"), "events[0]: expected an object, found true or false"},
        {"nested record of the wrong type", page(R"({"eventId":"e2","type":"t","source":"s","receipt":{"status":3}})"),
         "events[0].receipt.status: expected text, found a number (event e2)"},
        {"optional list of the wrong type", page(R"({"eventId":"e3","type":"t","source":"s","revisionEventIDs":[1]})"),
         "events[0].revisionEventIDs[0]: expected text, found a number (event e3)"},
        {"next cursor of the wrong type", page("", R"("hasMore":false,"nextCursor":false)"),
         "nextCursor: expected text, found true or false"},
        {"truncated body", truncated, "not valid JSON: …"},
        {"empty body", QByteArray(), "not valid JSON: …"},
        {"text after the document", good + " x", "not valid JSON: …"},
        {"invalid UTF-8", page("\"\xff\xfe\""), "…"},
        {"10,000-deep nesting in a known member", page("", R"("hasMore":false,"liveOutput":)" + deep), "not valid JSON: …"},
        {"10,000-deep nesting as an event", page(deep), "not valid JSON: …"},
        {"a bad literal in a member that is read", page("", R"("hasMore":tru)"), "not valid JSON: …"},
        {"a scalar document", "42", "expected an object, found a number"},
    };
    for (const Case& c : cases) {
        const QString got = errorOf([&] { SessionConversationPage::fromBytes(c.bytes); });
        if (c.expected.endsWith(QChar(u'…')))
            EXPECT_TRUE(got.startsWith(c.expected.chopped(1)) && got != QStringLiteral("<no error>")) << c.name << ": " << got.toStdString();
        else
            EXPECT_EQ(got, c.expected) << c.name;
        // The value form names the same fault the same way.
        EXPECT_EQ(errorOf([&] { SessionConversationPage::fromJson(json::parse(c.bytes)); }), got) << c.name;
    }
    EXPECT_NO_THROW(SessionConversationPage::fromBytes(good));

    // A member no record reads is passed over without descending into it, so
    // 10,000 levels there cost no stack, and its scalars are not read (a
    // malformed literal there goes unnoticed); the page itself is read.
    const SessionConversationPage skipped =
        SessionConversationPage::fromBytes(page(R"({"eventId":"e1","type":"t","source":"s","x":)" + deep + "}", R"("hasMore":true,"z":tru,"y":)" + deep));
    EXPECT_EQ(skipped.events.size(), 1);
    EXPECT_TRUE(skipped.hasMore);
}

TEST(JsonBytes, ParseErrorsSayWhere)
{
    EXPECT_EQ(errorOf([] { json::parse(R"({"a":1,})"); }).section(QStringLiteral(" (at byte "), 1), QStringLiteral("8)"));
    EXPECT_EQ(errorOf([] { json::parse("[1,2"); }).left(16), QStringLiteral("not valid JSON: "));
    EXPECT_TRUE(errorOf([] { json::parse("[1,2"); }).contains(QStringLiteral("(at byte ")));
    EXPECT_EQ(errorOf([] { json::parse("{\"a\":\"x\ty\"}"); }),
              QStringLiteral("not valid JSON: unescaped control character in text (at byte 7)"));
    // A long body without blanks is checked word by word; the offset is still exact.
    const QByteArray padded = "[\"" + QByteArray(37, 'a') + "\x01\"]";
    EXPECT_EQ(errorOf([&] { json::parse(padded); }),
              QStringLiteral("not valid JSON: unescaped control character in text (at byte 39)"));
}

TEST(JsonBytes, RepeatedKeysTakeTheLastOne)
{
    const QByteArray bytes = R"({"eventId":"first","type":"t","source":"s","eventId":"last"})";
    EXPECT_EQ(SessionConversationEvent::fromBytes(bytes).eventID, QStringLiteral("last"));
    EXPECT_EQ(SessionConversationEvent::fromJson(json::parse(bytes)).eventID, QStringLiteral("last"));
}

TEST(JsonBytes, LossyRowsAreSkippedButBrokenBytesFailTheAnswer)
{
    const QByteArray row = R"({"machine":"m","machineName":"M","cli":"codex","cliName":"Codex","id":"s","title":"t","live":false,"resumable":true,"local":false,"attached":false,"cwd":"/"})";
    const QByteArray badRow = R"({"machine":"m","id":5})";
    const QByteArray answer = R"({"ok":true,"errors":{},"sessions":[)" + row + "," + badRow + "," + row + "]}";
    EXPECT_EQ(FleetSessionSearchResponse::fromBytes(answer).sessions.size(), 2);
    // A row whose bytes are not JSON at all fails the answer, as the value form does.
    const QByteArray broken = R"({"ok":true,"errors":{},"sessions":[{"machine":"m","live":tru}]})";
    EXPECT_TRUE(errorOf([&] { FleetSessionSearchResponse::fromBytes(broken); }).startsWith(QStringLiteral("not valid JSON: ")));
    // A key holding "|" fails the row, not the answer.
    QByteArray piped = row;
    piped.replace(R"("machine":"m")", R"("machine":"a|b")");
    EXPECT_EQ(FleetSessionSearchResponse::fromBytes(R"({"ok":true,"errors":{},"sessions":[)" + piped + "]}").sessions.size(), 0);
}
