// Records read straight from bytes: the same records and the same error
// texts as the value form, and bad input of every kind fails cleanly.
#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/chat/SessionConversationPage.h"
#include "TolvaneKit/models/machines/MachineRegistryResponse.h"
#include "TolvaneKit/models/sessions/FleetSessionCatalogResponse.h"
#include "TolvaneKit/models/sessions/HomeSessionsResponse.h"
#include "TolvaneKit/models/sessions/LiveHomeSessionsResponse.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "homesim/DemoFleet.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

#include <functional>

using namespace tolvane;

namespace {

/// A small record with a whole-number member, read through the shared table.
struct Counter {
    // A missing "name" is not an error here: the text stays empty, and only "count" is checked for
    // presence after the walk.
    QString name;
    qint64 count = 0;
    // Being a template over the node type, this one table serves both roads: `json::BytesNode`
    // when reading raw bytes and `json::ValueNode` when reading a parsed value. A change to it
    // therefore changes both sides of the comparisons below.
    template <class Node> static Counter readNode(Node& node)
    {
        Counter c;
        // Presence is tracked apart from the value, since a sent 0 would look the same as the
        // default 0.
        bool hasCount = false;
        node.members([&](const json::Key& key, Node& v) {
            if (key == QLatin1StringView("name")) c.name = json::required<QString>(v);
            else if (key == QLatin1StringView("count")) {
                c.count = json::required<qint64>(v);
                hasCount = true;
            }
        });
        // The check must come after the walk, because members may arrive in any order. A member
        // that was never visited has no node of its own, so `absent` supplies one for
        // `requirePresent` to judge.
        if (!hasCount) node.absent(QLatin1StringView("count"), [](Node& m) { json::requirePresent(m); });
        return c;
    }
};

// Wraps the rows in a named list so that error texts carry a full path, such as "items[0].count".
struct CounterList {
    QList<Counter> items;
    template <class Node> static CounterList readNode(Node& node)
    {
        CounterList l;
        node.members([&](const json::Key& key, Node& v) {
            // Every occurrence of "items" replaces the whole list, so a later one wins, and an
            // absent one leaves the list empty without an error. The result is moved in, which
            // keeps the capacity that the sizing test measures.
            if (key == QLatin1StringView("items")) l.items = json::read<QList<Counter>>(v);
        });
        return l;
    }
};

// Runs `f` and returns the text of the `JsonError` it throws; any other exception passes through
// and fails the test. The marker for success matters when two roads are compared: two successes
// would compare equal, so a caller must also check the text itself.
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

// One event that packs many reading rules: "createdAt" and "replacesEventId" fill `at` and
// `revisionOf`, a number in "origin" and a text in "turnNarration" read as none, and "unknown" is
// passed over. It is a raw string, so the backslash escapes reach the JSON reader undecoded.
const QByteArray kEvent = R"({"eventId":"e1","type":"assistant.output","source":"native","content":"a \"quoted\" \u00e9 text\nline","createdAt":"2025-06-01T08:00:00Z","replacesEventId":"e0","receipt":{"clientEventId":"c1","status":"delivered","stage":"terminal_written"},"revisionEventIDs":["r2","r1"],"origin":7,"from":{"title":"T","cli":"codex"},"replyTo":{"eventId":"x","origin":"owner"},"userTurn":true,"renderAs":"card","turnNarration":"no","unknown":{"deep":[1,2,{"x":null}]}})";

// `events` is the inside of the list, without brackets, so "" gives an empty list and two events
// need a comma between them. `rest` replaces the closing members as a whole: passing only a cursor
// leaves "hasMore" out.
QByteArray page(const QByteArray& events, const QByteArray& rest = R"("hasMore":false,"nextCursor":"c")")
{
    // Cases below swap parts of this head by exact text, such as `"ok":true`.
    // `QByteArray::replace` does nothing when the text is not found, so a change of spacing or
    // spelling here would quietly leave those cases with good input.
    return R"({"ok":true,"machine":"server","cli":"codex","id":"a1","events":[)" + events + "]," + rest + "}";
}

} // namespace

/// Whether T reads `bytes` on the byte road itself (no fallback to the value form).
template <class T> bool readsBytesDirectly(const QByteArray& bytes)
{
    // `fromBytes` can fall back to the value form and still return the right record, so equal
    // records alone do not show which road was taken. Here the record is dropped and only the
    // verdict of the byte road is kept.
    return json::bytes::readDocument(bytes, [](json::BytesNode& root) { T::readNode(root); });
}

// Reads the same bytes on both roads and expects equal records. The single members are then
// checked against fixed values too, because a fault in the shared table would give two equal but
// wrong records.
TEST(JsonBytes, RecordsMatchTheValueForm)
{
    // Aliases, lenient members, escapes, nested records and unknown members.
    const SessionConversationEvent fromBytes = SessionConversationEvent::fromBytes(kEvent);
    const SessionConversationEvent fromValue = SessionConversationEvent::fromJson(json::parse(kEvent));
    EXPECT_EQ(fromBytes, fromValue);
    EXPECT_EQ(fromBytes.at, QStringLiteral("2025-06-01T08:00:00Z"));
    EXPECT_EQ(fromBytes.revisionOf, QStringLiteral("e0"));
    EXPECT_EQ(fromBytes.content, QStringLiteral("a \"quoted\" \u00e9 text\nline"));
    // The top-level "origin" is the number 7, which reads as none. The text "owner" inside
    // "replyTo" belongs to the nested record and must not show up here.
    EXPECT_FALSE(fromBytes.origin.has_value());
    EXPECT_FALSE(fromBytes.turnNarration.has_value());
    ASSERT_TRUE(fromBytes.receipt);
    EXPECT_EQ(fromBytes.receipt->status, QStringLiteral("delivered"));

    // The same event is sent twice with the same id; both copies must be kept, so the size below
    // is 2.
    const QByteArray pageBytes = page(kEvent + "," + kEvent);
    const SessionConversationPage p = SessionConversationPage::fromBytes(pageBytes);
    EXPECT_EQ(p.events.size(), 2);
    EXPECT_EQ(p.events, SessionConversationPage::fromJson(json::parse(pageBytes)).events);
    EXPECT_EQ(p.nextCursor, QStringLiteral("c"));

    const QByteArray search = fixture(QStringLiteral("session-search"));
    ASSERT_FALSE(search.isEmpty());
    const FleetSessionSearchResponse a = FleetSessionSearchResponse::fromBytes(search);
    const FleetSessionSearchResponse b = FleetSessionSearchResponse::fromJson(json::parse(search), QString());
    // Without this check, two empty lists would satisfy the comparisons that follow.
    EXPECT_FALSE(a.sessions.isEmpty());
    EXPECT_EQ(a.sessions, b.sessions);
    EXPECT_EQ(a.errors, b.errors);
    // Compares through the written form as well, which covers whatever `toJson` writes beyond the
    // two members compared above.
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
    // The row has no activity member, so the time comes from "created": 1765000000000 is taken as
    // milliseconds and divided by 1000, giving 1765000000 seconds.
    EXPECT_EQ(a.sessions[0].cachedActivitySeconds(), 1765000000.0);
    EXPECT_EQ(a.sessions, FleetSessionSearchResponse::fromJson(json::parse(search), QString()).sessions);
}

// Pins the edges of the signed 64-bit range, 2^63 - 1 at the top and -2^63 at the bottom, along
// with the spellings of a number that still count as whole.
TEST(JsonBytes, WholeNumbersAreExactAtBothEndsOfTheRange)
{
    struct Case {
        // Spliced into the document unquoted, so a case that wants a text must bring its own
        // quotes, as the last one does.
        const char* number;
        const char* expected; // the number read, or the error text
    };
    // What counts is the value, not the spelling: 4.0 reads as 4 and 1e3 as 1000, while 2.5 is
    // refused. The case -9.223372036854775809e18 is one below the minimum, but as a double it
    // would round to exactly -2^63 and seem to fit, so the range check cannot rest on a double.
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
            // A success is turned into text so that it can be compared with the same column that
            // holds the error texts. This is why the loop has its own `try` instead of using
            // `errorOf`.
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
    // 10,000 opening brackets and as many closing ones: the brackets balance, so depth is the only
    // thing wrong with it. A reader that recursed without a limit could run out of stack here.
    QByteArray deep;
    for (int i = 0; i < 10000; ++i) deep += '[';
    for (int i = 0; i < 10000; ++i) deep += ']';
    QByteArray truncated = good;
    // `good` is 139 bytes long, so 69 are cut and 70 remain. The first event starts after 64
    // bytes, and the cut falls inside its first key, "eventId".
    truncated.chop(good.size() / 2);

    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected; // exact text, or a prefix ending in "…"
    };
    // The path names the member at fault, and a fault inside an event also names the event once
    // its id is known: "at":5 ends in "(event e1)". When the id itself has the wrong kind, or the
    // element is no object, there is no id to add and the path stands alone. Syntax faults carry
    // no key path.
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
        // A trailing "…" makes the rest a prefix. For a bare "…" that prefix is empty and would
        // match anything, even the marker for success, so the marker is ruled out separately.
        if (c.expected.endsWith(QChar(u'…')))
            EXPECT_TRUE(got.startsWith(c.expected.chopped(1)) && got != QStringLiteral("<no error>")) << c.name << ": " << got.toStdString();
        else
            EXPECT_EQ(got, c.expected) << c.name;
        // The value form names the same fault the same way.
        EXPECT_EQ(errorOf([&] { SessionConversationPage::fromJson(json::parse(c.bytes)); }), got) << c.name;
    }
    // Shows that the page the cases are built on is itself readable, so their errors come from
    // what each case changed.
    EXPECT_NO_THROW(SessionConversationPage::fromBytes(good));

    // A member no record reads is still checked the way the value reader's
    // parser checks it (its walk is bounded, so 10,000 levels there cost no
    // stack): a malformed literal or nesting past the limit there fails the
    // page on both roads with the same text.
    for (const QByteArray& skipped :
         {page(R"({"eventId":"e1","type":"t","source":"s","x":)" + deep + "}", R"("hasMore":true)"),
          page(R"({"eventId":"e1","type":"t","source":"s"})", R"("hasMore":true,"z":tru)"),
          page(R"({"eventId":"e1","type":"t","source":"s"})", R"("hasMore":true,"y":)" + deep)}) {
        const QString got = errorOf([&] { SessionConversationPage::fromBytes(skipped); });
        EXPECT_TRUE(got.startsWith(QStringLiteral("not valid JSON: "))) << got.toStdString();
        // Equal texts, not just two failures: a caller cannot tell from the message which road
        // read the answer.
        EXPECT_EQ(errorOf([&] { SessionConversationPage::fromJson(json::parse(skipped)); }), got);
    }
    // The counterpart to the loop above: well-formed unknown members, in the event and on the
    // page, change nothing and do not stop the known ones from being read.
    const SessionConversationPage unknownMembers = SessionConversationPage::fromBytes(
        page(R"({"eventId":"e1","type":"t","source":"s","x":[1,{"y":null}]})", R"("hasMore":true,"z":true)"));
    EXPECT_EQ(unknownMembers.events.size(), 1);
    EXPECT_TRUE(unknownMembers.hasMore);
}

TEST(JsonBytes, ParseErrorsSayWhere)
{
    // `section` keeps what follows the separator, so only the offset is compared. The document is
    // 8 bytes long with its closing brace at index 7; the trailing comma is reported at 8, just
    // past that brace.
    EXPECT_EQ(errorOf([] { json::parse(R"({"a":1,})"); }).section(QStringLiteral(" (at byte "), 1), QStringLiteral("8)"));
    // The prefix "not valid JSON: " is 16 characters long. The wording after it is left open; the
    // next check only asks that an offset is given.
    EXPECT_EQ(errorOf([] { json::parse("[1,2"); }).left(16), QStringLiteral("not valid JSON: "));
    EXPECT_TRUE(errorOf([] { json::parse("[1,2"); }).contains(QStringLiteral("(at byte ")));
    // Counting from 0, the raw tab is byte 7: six bytes lead up to and include the opening quote
    // of the value, and "x" is byte 6.
    EXPECT_EQ(errorOf([] { json::parse("{\"a\":\"x\ty\"}"); }),
              QStringLiteral("not valid JSON: unescaped control character in text (at byte 7)"));
    // A long body without blanks is checked word by word; the offset is still exact.
    const QByteArray padded = "[\"" + QByteArray(37, 'a') + "\x01\"]";
    // The bracket and quote take bytes 0 and 1, the 37 letters take 2 to 38, and the control byte
    // is 39. That is not a multiple of a word size, so the reader has to find the exact byte
    // within the word.
    EXPECT_EQ(errorOf([&] { json::parse(padded); }),
              QStringLiteral("not valid JSON: unescaped control character in text (at byte 39)"));
}

TEST(JsonBytes, RepeatedKeysTakeTheLastOne)
{
    // The repeated key surrounds the other members, so the second value has to replace one already
    // read, not merely one read just before it.
    const QByteArray bytes = R"({"eventId":"first","type":"t","source":"s","eventId":"last"})";
    EXPECT_EQ(SessionConversationEvent::fromBytes(bytes).eventID, QStringLiteral("last"));
    EXPECT_EQ(SessionConversationEvent::fromJson(json::parse(bytes)).eventID, QStringLiteral("last"));
}

TEST(JsonBytes, LossyRowsAreSkippedButBrokenBytesFailTheAnswer)
{
    const QByteArray row = R"({"machine":"m","machineName":"M","cli":"codex","cliName":"Codex","id":"s","title":"t","live":false,"resumable":true,"local":false,"attached":false,"cwd":"/"})";
    // Valid JSON with an id of the wrong kind and most members missing: the kind of row a lossy
    // list may skip.
    const QByteArray badRow = R"({"machine":"m","id":5})";
    const QByteArray answer = R"({"ok":true,"errors":{},"sessions":[)" + row + "," + badRow + "," + row + "]}";
    // The bad row stands between two good ones, so a count of 2 also shows that reading goes on
    // after a skipped row.
    EXPECT_EQ(FleetSessionSearchResponse::fromBytes(answer).sessions.size(), 2);
    // A row whose bytes are not JSON at all fails the answer, as the value form does.
    const QByteArray broken = R"({"ok":true,"errors":{},"sessions":[{"machine":"m","live":tru}]})";
    // The skipping covers rows with wrong values, not malformed text: "tru" is no JSON literal, so
    // the whole answer is refused.
    EXPECT_TRUE(errorOf([&] { FleetSessionSearchResponse::fromBytes(broken); }).startsWith(QStringLiteral("not valid JSON: ")));
    // A key holding "|" fails the row, not the answer.
    QByteArray piped = row;
    // The pattern includes the key's closing quote, so "machineName" is left as it is.
    piped.replace(R"("machine":"m")", R"("machine":"a|b")");
    EXPECT_EQ(FleetSessionSearchResponse::fromBytes(R"({"ok":true,"errors":{},"sessions":[)" + piped + "]}").sessions.size(), 0);
}

// Lists read into containers take their size before the first element (no
// regrowth while a 5,000-row answer is read), from the bytes and from the
// value form alike, and a lossy list's skipped elements change nothing else.
TEST(JsonBytes, ListsAreSizedBeforeTheirElementsAreRead)
{
    QByteArray items;
    // Puts a comma before every element but the first, giving rows n0 to n999.
    for (int i = 0; i < 1000; ++i) items += (i ? "," : "") + QByteArray(R"({"name":"n)") + QByteArray::number(i) + R"(","count":1})";
    const QByteArray bytes = R"({"items":[)" + items + "]}";
    const CounterList fromBytes = json::bytes::decode<CounterList>(bytes);
    // Without this, the capacity below could come from the value form, used as a fallback, and say
    // nothing about the byte road.
    ASSERT_TRUE(readsBytesDirectly<CounterList>(bytes));
    ASSERT_EQ(fromBytes.items.size(), 1000);
    // An exact match with the element count means the list was given its size up front; growth by
    // appending would normally end at some other capacity.
    EXPECT_EQ(fromBytes.items.capacity(), 1000) << "one allocation of the whole list";
    // Runs the same table over a parsed value, with an empty path as the root, so the sizing rule
    // is checked on the second road too.
    const CounterList fromValue = json::readValueNode<CounterList>(json::parse(bytes), json::Path());
    ASSERT_EQ(fromValue.items.size(), 1000);
    EXPECT_EQ(fromValue.items.capacity(), 1000);
    EXPECT_EQ(fromValue.items.last().name, fromBytes.items.last().name);

    const QByteArray row = R"({"machine":"m","machineName":"M","cli":"codex","cliName":"Codex","id":"s","title":"t","live":false,"resumable":true,"local":false,"attached":false,"cwd":"/"})";
    QByteArray rows;
    // Indexes 2, 5, 8 and so on up to 299 get the bad row: 100 of the 300, which leaves 200 good
    // ones.
    for (int i = 0; i < 300; ++i) rows += (i ? "," : "") + (i % 3 == 2 ? QByteArray(R"({"machine":"m","id":5})") : row);
    const FleetSessionSearchResponse answer = FleetSessionSearchResponse::fromBytes(R"({"ok":true,"errors":{},"sessions":[)" + rows + "]}");
    EXPECT_EQ(answer.sessions.size(), 200) << "every third row is skipped";
    // The room is taken for all elements in the answer, 300, because which rows will be skipped is
    // not known until they are read.
    EXPECT_EQ(answer.sessions.capacity(), 300) << "room for every element, taken once";
    // An empty list and a list of texts.
    EXPECT_TRUE(json::bytes::decode<CounterList>(R"({"items":[]})").items.isEmpty());
    const json::Path root;
    json::ValueNode node(json::parse(R"(["a","b","c"])"), root);
    const QStringList texts = json::read<QStringList>(node);
    EXPECT_EQ(texts, (QStringList{"a", "b", "c"}));
    // Plain texts follow the same sizing rule as records.
    EXPECT_EQ(texts.capacity(), 3);
}

// The machine list and the session lists: the same records as the value form,
// and bad input fails with its key path (or, for the lenient machine rows,
// costs only what it must).
namespace {

/// Bytes that must fail, and how.
struct ErrorCase {
    const char* name;
    QByteArray bytes;
    QString expected; // exact text, or a prefix ending in "…"
};

/// `expected` exactly, or, when it ends in "…", some error starting with the rest.
void expectErrorText(const QString& got, const QString& expected, const char* name)
{
    if (expected.endsWith(QChar(u'…')))
        EXPECT_TRUE(got.startsWith(expected.chopped(1)) && got != QStringLiteral("<no error>")) << name << ": " << got.toStdString();
    else
        EXPECT_EQ(got, expected) << name;
}

// "type" is sent as "Worker" with a capital and "lastUsedAt" as a number, to pin how both are
// read. Cases below replace members by exact text, so each replaced piece, such as 1765000000,
// must stay unique in this row.
const QByteArray kLive =
    R"({"name":"codex-l1","cli":"codex","id":"l1","created":1765000000,"attached":true,"title":"T","cwd":"/w","local":false,"type":"Worker","lastUsedAt":5,"extra":{"a":[1,{"b":null}]}})";
const QByteArray kSaved = R"({"id":"h1","label":"L","cwd":"/h","modified":"2025-06-01T08:00:00Z","lastUsedAt":"2025-06-02T08:00:00Z"})";
// Carries millisecond times, an unknown "type" and a null "lastUsedAt". The row is read without an
// error, and the type comes out unset.
const QByteArray kConversation =
    R"({"id":"c1","cli":"claude","title":"Chat","created":1765000000123,"modified":1765000000456,"liveRuntime":true,"type":"bogus","lastUsedAt":null})";

// The parameters differ in form: `live` is the inside of a list, without brackets, while `history`
// is a complete JSON value, so a case can pass null or a list in its place. `rest` stands for all
// closing members.
QByteArray catalog(const QByteArray& live = kLive, const QByteArray& history = "{\"claude\":[" + kSaved + "]}",
                   const QByteArray& rest = R"("stale":false,"observedAt":"o","ageMs":12)")
{
    // "stale" must directly follow the conversations list in the default form: one case turns that
    // list into an object by replacing both its opening and the text `],"stale"`.
    return R"({"ok":true,"machine":"lab","live":[)" + live + "],\"history\":" + history +
           ",\"conversations\":[" + kConversation + "]," + rest + "}";
}

// Balanced brackets, 10,000 levels deep, so that only the depth can be what is refused.
QByteArray deepList()
{
    QByteArray deep;
    for (int i = 0; i < 10000; ++i) deep += '[';
    for (int i = 0; i < 10000; ++i) deep += ']';
    return deep;
}

} // namespace


TEST(JsonBytes, ReadsAlikeAfterTheThreadsReaderLetsGoOfLargeBuffers)
{
    // Past the kept size (1 MB) the reader's buffers go after their document:
    // large and small documents in turn, bytes without spare room at their end
    // (copied into the padded buffer) and with it, all read whole.
    const auto items = [](int n) {
        // Builds n rows whose name and count both carry the row's index, so the last row shows
        // whether the whole document was read.
        QByteArray list;
        for (int i = 0; i < n; ++i)
            list += (i ? "," : "") + QByteArray(R"({"name":"n)") + QByteArray::number(i) + R"(","count":)" + QByteArray::number(i) + "}";
        return R"({"items":[)" + list + "]}";
    };
    const QByteArray large = items(60'000);
    // Guards the test's premise: the document must be well past the kept size, here over 1.5 MB,
    // or the buffers would not be let go at all.
    ASSERT_GT(large.size(), 3 * 1024 * 1024 / 2);
    // `reserve` gives this copy its own buffer with 4096 spare bytes. `QByteArray` shares data
    // between copies, so the spare room is still there when the loop's list copies it.
    QByteArray roomy = large;
    roomy.reserve(large.size() + 4096);
    // Small documents follow large ones, so bytes or sizes left over from the previous read would
    // show up as a wrong row count or last name.
    for (const QByteArray& bytes : {large, items(3), roomy, items(1), large}) {
        ASSERT_TRUE(readsBytesDirectly<CounterList>(bytes)) << bytes.size();
        const CounterList read = json::bytes::decode<CounterList>(bytes);
        // Short documents are counted by their "name" keys, one in each row; anything over 1000
        // bytes is one of the 60,000-row documents.
        const qsizetype n = bytes.size() > 1000 ? 60'000 : bytes.count("name");
        ASSERT_EQ(read.items.size(), n);
        EXPECT_EQ(read.items.last().name, QStringLiteral("n%1").arg(n - 1));
    }
    // Only the final brace is missing. The document read just before ended with that very brace at
    // this position, so a reader that looked at leftover bytes would accept the cut one.
    EXPECT_FALSE(readsBytesDirectly<CounterList>(large.left(large.size() - 1))) << "a cut document still fails after a large one";
}

TEST(ListAnswersBytes, RecordsMatchTheValueForm)
{
    const QByteArray machines = QJsonDocument(homesim::DemoFleet::fixture(QStringLiteral("machines"))).toJson();
    ASSERT_FALSE(machines.isEmpty());
    const MachineRegistryResponse m = MachineRegistryResponse::fromBytes(machines);
    // Keeps the comparison below from passing on two empty lists.
    EXPECT_FALSE(m.rows.isEmpty());
    EXPECT_EQ(m, MachineRegistryResponse::fromJson(json::parse(machines), QString()));
    EXPECT_TRUE(readsBytesDirectly<MachineRegistryResponse>(machines));

    const QByteArray c = catalog();
    const FleetSessionCatalogResponse a = FleetSessionCatalogResponse::fromBytes(c);
    const FleetSessionCatalogResponse b = FleetSessionCatalogResponse::fromJson(json::parse(c), QString());
    // The catalog is compared through its written form, so members that `toJson` leaves out are
    // not covered by this line; the checks below look at single members.
    EXPECT_EQ(a.toJson(), b.toJson());
    ASSERT_EQ(a.live.size(), 1);
    EXPECT_EQ(a.live[0].type, SessionType::worker);
    EXPECT_FALSE(a.live[0].lastUsedAt.has_value()); // a number there reads as none
    // `value` returns a default when the key or the index is absent, so a lost row fails the
    // comparison instead of stopping the test program.
    EXPECT_EQ(a.history.value(QStringLiteral("claude")).value(0).label, QStringLiteral("L"));
    ASSERT_TRUE(a.conversations && a.conversations->size() == 1);
    // The number is larger than 32 bits can hold, so a narrowing on the way would show here.
    EXPECT_EQ(a.conversations->at(0).created, 1765000000123);
    EXPECT_FALSE(a.conversations->at(0).type.has_value());
    EXPECT_EQ(a.ageMs, 12);
    EXPECT_TRUE(readsBytesDirectly<FleetSessionCatalogResponse>(c));

    const QByteArray saved = R"({"ok":true,"sessions":[)" + kSaved + "]}";
    EXPECT_EQ(HomeSessionsResponse::fromBytes(saved).sessions, HomeSessionsResponse::fromJson(json::parse(saved), QString()).sessions);
    EXPECT_TRUE(readsBytesDirectly<HomeSessionsResponse>(saved));
    // "ok" is false on purpose: the flag is plain data to the reader, and the rows are still read.
    const QByteArray live = R"({"ok":false,"sessions":[)" + kLive + "," + kLive + "]}";
    EXPECT_EQ(LiveHomeSessionsResponse::fromBytes(live).sessions.size(), 2);
    EXPECT_EQ(LiveHomeSessionsResponse::fromBytes(live).sessions, LiveHomeSessionsResponse::fromJson(json::parse(live), QString()).sessions);
    EXPECT_TRUE(readsBytesDirectly<LiveHomeSessionsResponse>(live));
}

TEST(ListAnswersBytes, BadSessionListsFailWithTheirKeyPath)
{
    QByteArray truncated = catalog();
    truncated.chop(truncated.size() / 2);
    // `replace` changes the array in place, so cases that alter the shared row first copy it with
    // `QByteArray(kLive)`. A key holding "|" is refused wherever a machine or CLI key is read: at
    // the top, as a key of the history object and inside a live row.
    const ErrorCase cases[] = {
        {"ok of the wrong type", catalog().replace(R"("ok":true)", R"("ok":1)"), "ok: expected true or false, found a number"},
        {"machine holding |", catalog().replace(R"("machine":"lab")", R"("machine":"a|b")"),
         "machine: a machine or CLI key must not contain \"|\""},
        {"missing stale", catalog(kLive, "{}", R"("observedAt":"o")"), "stale: missing"},
        {"history null", catalog(kLive, "null"), "history: is null"},
        {"history not an object", catalog(kLive, "[]"), "history: expected an object, found a list"},
        {"history key holding |", catalog(kLive, R"({"a|b":[]})"), "history.a|b: a machine or CLI key must not contain \"|\""},
        {"saved session missing modified", catalog(kLive, R"({"claude":[{"id":"h"}]})"), "history.claude[0].modified: missing"},
        {"live created of the wrong type", catalog(QByteArray(kLive).replace("1765000000", "\"x\"")),
         "live[0].created: expected a whole number, found text"},
        {"live created past int64", catalog(QByteArray(kLive).replace("1765000000", "9223372036854775808")),
         "live[0].created: expected a whole number that fits 64 bits"},
        {"live title of the wrong type", catalog(QByteArray(kLive).replace(R"("title":"T")", R"("title":[])")),
         "live[0].title: expected text, found a list"},
        {"live cli holding |", catalog(QByteArray(kLive).replace(R"("cli":"codex")", R"("cli":"c|x")")),
         "live[0].cli: a machine or CLI key must not contain \"|\""},
        {"conversations not a list", catalog().replace("\"conversations\":[", "\"conversations\":{\"x\":[").replace("],\"stale\"", "]},\"stale\""),
         "conversations: expected a list, found an object"},
        {"truncated body", truncated, "not valid JSON: …"},
        {"invalid UTF-8", catalog(QByteArray(kLive).replace(R"("T")", "\"\xff\xfe\"")), "…"},
        {"10,000-deep nesting in a known member", catalog(kLive, "{}", R"("stale":false,"ageMs":)" + deepList()), "not valid JSON: …"},
        {"a scalar document", "[]", "expected an object, found a list"},
    };
    for (const ErrorCase& c : cases) {
        const QString got = errorOf([&] { FleetSessionCatalogResponse::fromBytes(c.bytes); });
        expectErrorText(got, c.expected, c.name);
        // Compares the full texts, which also pins the part of a message that a "…" case leaves
        // open.
        EXPECT_EQ(errorOf([&] { FleetSessionCatalogResponse::fromJson(json::parse(c.bytes), QString()); }), got) << c.name;
    }

    // The strict lists: one bad row fails the answer with its index.
    EXPECT_EQ(errorOf([] { HomeSessionsResponse::fromBytes(R"({"ok":true,"sessions":[{"id":"a","modified":"m"},{"id":7,"modified":"m"}]})"); }),
              QStringLiteral("sessions[1].id: expected text, found a number"));
    EXPECT_EQ(errorOf([] { LiveHomeSessionsResponse::fromBytes(R"({"ok":true})"); }), QStringLiteral("sessions: missing"));
    // A fraction gets the same text as a number that is too large: 1.5 is not a whole number that
    // fits 64 bits.
    EXPECT_EQ(errorOf([] { LiveHomeSessionsResponse::fromBytes(R"({"ok":true,"sessions":[{"name":"n","cli":"c","id":"i","created":1.5,"attached":true}]})"); }),
              QStringLiteral("sessions[0].created: expected a whole number that fits 64 bits"));
    // Repeated keys: the last one wins on both roads.
    const QByteArray repeated = R"({"ok":false,"sessions":[],"ok":true})";
    // The first "ok" is false and the last true, so a reader that kept the first would fail here.
    EXPECT_TRUE(HomeSessionsResponse::fromBytes(repeated).ok);
    EXPECT_TRUE(HomeSessionsResponse::fromJson(json::parse(repeated), QString()).ok);
}

TEST(ListAnswersBytes, MachineRowsAreLenientButBrokenBytesFailTheList)
{
    // Odd members take their fallbacks; a row without a text id is skipped.
    const QByteArray odd =
        R"({"machines":[{"id":"a","name":"","shortName":7,"os":5,"kind":"macos","sortOrder":2.5,"latencyMs":9223372036854775808,"capabilities":["x",1],"installedClis":"codex","offlineReason":{"reason":"asleep"}},{"id":3},{"name":"no id"},{"id":"server","disconnected":true,"disconnectedAt":"t"}]})";
    // Four rows go in and two come out: the row with a number as id and the row with no id are
    // skipped, leaving "a" and "server".
    const MachineRegistryResponse r = MachineRegistryResponse::fromBytes(odd);
    EXPECT_EQ(r, MachineRegistryResponse::fromJson(json::parse(odd), QString()));
    // The document has no "ok" at all, and the record still reads as ok. A null is treated alike
    // at the end of the next group, whereas a text there is an error.
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.rows.size(), 2);
    const MachineRow& a = r.rows[0];
    // The name was sent as empty text, so the id takes its place; the short name, sent as the
    // number 7, ends up as "a" too.
    EXPECT_EQ(a.name, QStringLiteral("a"));
    EXPECT_EQ(a.shortName, QStringLiteral("a"));
    // "os" holds a number and cannot be used, so the system is taken from "kind".
    EXPECT_EQ(a.os, MachineOS::macos);
    // 2.5 is not whole, so the order falls back to 0 and is not rounded. The latency, one past the
    // 64-bit maximum, becomes none in the same manner.
    EXPECT_EQ(a.sortOrder, 0);
    EXPECT_FALSE(a.latencyMs.has_value());
    // One element that is not text drops the whole list, the good "x" included; a partial list is
    // not returned.
    EXPECT_FALSE(a.capabilities.has_value());
    EXPECT_TRUE(a.installedClis.isEmpty());
    // The reason was sent as an object, and the text is taken from its "reason" member.
    EXPECT_EQ(a.offlineReason, QStringLiteral("asleep"));
    // This row, whose id is "server", was sent as disconnected with a time, yet it reads as
    // connected and without one.
    EXPECT_FALSE(r.rows[1].disconnected);
    EXPECT_FALSE(r.rows[1].disconnectedAt.has_value());
    // Falling back on odd members is part of the byte road itself and does not send the answer to
    // the value form.
    EXPECT_TRUE(readsBytesDirectly<MachineRegistryResponse>(odd));

    // Marks where the leniency ends: "ok" and "machines" must have the right kind, and broken
    // bytes fail the list even inside a lenient row. In the name case, 0xC3 opens a two-byte UTF-8
    // sequence but 0x28 cannot continue one.
    const ErrorCase cases[] = {
        {"ok of the wrong type", R"({"ok":"yes","machines":[]})", "ok: expected true or false, found text"},
        {"machines not a list", R"({"ok":true,"machines":{}})", "machines: expected a list, found an object"},
        {"a broken literal inside a row", R"({"machines":[{"id":"a","local":tru}]})", "not valid JSON: …"},
        {"truncated body", R"({"ok":true,"machines":[{"id":"a","name":"A"},{"id":)", "not valid JSON: …"},
        {"invalid UTF-8 in a name", "{\"machines\":[{\"id\":\"a\",\"name\":\"\xc3\x28\"}]}", "…"},
        {"10,000-deep nesting in a flag", R"({"machines":[],"ok":)" + deepList() + "}", "not valid JSON: …"},
    };
    for (const ErrorCase& c : cases) {
        const QString got = errorOf([&] { MachineRegistryResponse::fromBytes(c.bytes); });
        expectErrorText(got, c.expected, c.name);
    }
    EXPECT_TRUE(MachineRegistryResponse::fromBytes(R"({"ok":null})").ok);

    // A lenient member read on the byte road stops at its first wrong element;
    // the rest is still checked as the value reader's parser checks it (a
    // bounded walk, so 10,000 levels cost no stack) and fails the answer on
    // both roads alike.
    const QByteArray deep = R"({"machines":[{"id":"a","capabilities":)" + deepList() + R"(,"name":"A"}]})";
    const QString deepError = errorOf([&] { MachineRegistryResponse::fromBytes(deep); });
    EXPECT_TRUE(deepError.startsWith(QStringLiteral("not valid JSON: "))) << deepError.toStdString();
    EXPECT_EQ(errorOf([&] { MachineRegistryResponse::fromJson(json::parse(deep), QString()); }), deepError);
    // The list is given up at its first element, `[1]`, but its remaining elements must still be
    // stepped over, or the "name" after it would not be found.
    const MachineRegistryResponse shallow =
        MachineRegistryResponse::fromBytes(R"({"machines":[{"id":"a","capabilities":[[1],"x"],"name":"A"}]})");
    ASSERT_EQ(shallow.rows.size(), 1);
    EXPECT_FALSE(shallow.rows[0].capabilities.has_value());
    EXPECT_EQ(shallow.rows[0].name, QStringLiteral("A"));
}

namespace {

/// What one reader made of a document: the record's JSON, or the error text.
struct ReaderOutcome {
    // Decides which of the other two is filled: `record` on success, `error` on failure. The
    // unused one stays empty, so outcomes can be compared member by member.
    bool accepted = false;
    QByteArray record;
    QString error;
};

template <class T> ReaderOutcome bytesReaderOutcome(const QByteArray& bytes)
{
    try {
        // Compact output of a `QJsonObject`, which keeps its keys sorted, gives equal bytes for
        // equal content, so records can be compared as plain byte arrays.
        return {true, QJsonDocument(T::fromBytes(bytes).toJson()).toJson(QJsonDocument::Compact), {}};
    } catch (const JsonError& e) {
        return {false, {}, e.text()};
    }
}

template <class T> ReaderOutcome valueReaderOutcome(const QByteArray& bytes)
{
    try {
        // `json::parse` runs inside the `try`, so a syntax error and a record error are both
        // turned into an outcome.
        return {true, QJsonDocument(T::fromJson(json::parse(bytes), QString()).toJson()).toJson(QJsonDocument::Compact), {}};
    } catch (const JsonError& e) {
        return {false, {}, e.text()};
    }
}

} // namespace

// The two readers follow one rule: the byte reader accepts only what the value
// reader accepts, with the same record, and refuses with the same error. Each
// row once split them (the byte reader read the first of repeated keys, passed
// over members no table reads without checking them, and let raw control
// characters through).
TEST(JsonBytes, BothReadersAcceptAndRefuseTheSameDocuments)
{
    // 1100 levels is past the parser's limit, while the 1000 levels checked further down are still
    // within it.
    const QByteArray deep = QByteArray(1100, '[') + QByteArray(1100, ']');
    struct Case {
        const char* name;
        QByteArray bytes;
        bool accepted;
    };
    // Repeated keys come in both orders, as the last one decides: null then true is accepted, true
    // then null is refused. The faults in "extra" lie in a member that the record does not use, so
    // they must be caught by checking alone. 1e309 is well-formed but exceeds the largest double,
    // about 1.8e308.
    const QList<Case> cases{
        {"a repeated key, the first of the wrong kind", R"({"ok":null,"ok":true,"sessions":[]})", true},
        {"a repeated key, the last of the wrong kind", R"({"ok":true,"ok":null,"sessions":[]})", false},
        {"a repeated list, the first broken", R"({"ok":true,"sessions":{},"sessions":[]})", true},
        {"a repeated key inside a row",
         R"({"ok":true,"sessions":[{"id":5,"id":"h1","label":"L","cwd":"/h","modified":"2025-06-01T08:00:00Z"}]})", true},
        {"a bad atom in an unknown member", R"({"ok":true,"sessions":[],"extra":tru})", false},
        {"a leading zero in an unknown member", R"({"ok":true,"sessions":[],"extra":[01]})", false},
        {"a bad atom deep in an unknown member", R"({"ok":true,"sessions":[],"extra":{"a":[1,{"b":nul}]}})", false},
        {"a number past the double range in an unknown member", R"({"ok":true,"sessions":[],"extra":[1e309]})", false},
        {"a raw control character in unknown text", "{\"ok\":true,\"sessions\":[],\"extra\":\"a\x01b\"}", false},
        {"a raw tab in a read text", "{\"ok\":true,\"sessions\":[{\"id\":\"h\tl\",\"label\":\"L\"}]}", false},
        {"nesting past the parser's limit in an unknown member", R"({"ok":true,"sessions":[],"extra":)" + deep + "}", false},
        {"a byte-order mark", "\xEF\xBB\xBF{\"ok\":true,\"sessions\":[]}", false},
        {"a good answer with unknown members", R"({"ok":true,"sessions":[],"extra":{"a":[1,{"b":null}],"c":"d"}})", true},
    };
    // Around the nesting limit, an unknown member's depth counts from the root.
    for (const int levels : {1019, 1020, 1021, 1022, 1023, 1024}) {
        // The root object adds one level to the brackets, so 1023 of them make a depth of 1024.
        // Where exactly the limit falls is not fixed here, only that both readers put it in the
        // same place.
        const QByteArray bytes =
            R"({"ok":true,"sessions":[],"extra":)" + QByteArray(levels, '[') + QByteArray(levels, ']') + "}";
        const ReaderOutcome fromBytes = bytesReaderOutcome<HomeSessionsResponse>(bytes);
        const ReaderOutcome fromValue = valueReaderOutcome<HomeSessionsResponse>(bytes);
        EXPECT_EQ(fromBytes.accepted, fromValue.accepted) << levels;
        EXPECT_EQ(fromBytes.error, fromValue.error) << levels;
    }
    // A fixed point next to the comparisons above: they would also hold if both readers refused
    // everything, so 1000 levels must really be accepted.
    EXPECT_TRUE(valueReaderOutcome<HomeSessionsResponse>(R"({"ok":true,"sessions":[],"extra":)" + QByteArray(1000, '[') +
                                                         QByteArray(1000, ']') + "}")
                    .accepted);
    for (const Case& c : cases) {
        const ReaderOutcome bytes = bytesReaderOutcome<HomeSessionsResponse>(c.bytes);
        const ReaderOutcome value = valueReaderOutcome<HomeSessionsResponse>(c.bytes);
        // The expected verdict is held against the value reader, and the byte reader is then held
        // against the value reader, so a failure shows which of the two moved.
        EXPECT_EQ(value.accepted, c.accepted) << c.name << ": " << value.error.toStdString();
        EXPECT_EQ(bytes.accepted, value.accepted) << c.name << ": " << bytes.error.toStdString();
        // For a refused document both records are empty, and for an accepted one both errors are,
        // so these two checks hold for either verdict.
        EXPECT_EQ(bytes.record, value.record) << c.name;
        EXPECT_EQ(bytes.error, value.error) << c.name;
    }

    // A machine row reads "name" leniently: a broken list there is still broken bytes.
    const QByteArray lenient = R"({"machines":[{"id":"k1","name":[1,2,nul]}]})";
    EXPECT_THROW(MachineRegistryResponse::fromBytes(lenient), JsonError);
    EXPECT_THROW(MachineRegistryResponse::fromJson(json::parse(lenient), QString()), JsonError);
    // A row that fails on the first of a repeated key is not dropped from a
    // lossy list when the value reader, seeing only the last, keeps it; nor is
    // bad syntax after the failing member passed over.
    const QByteArray lossyRepeated =
        R"({"ok":true,"errors":{},"sessions":[{"machine":"m","machineName":"M","cli":"codex","cliName":"Codex","id":null,"id":"s","title":"t","live":false,"resumable":true,"local":false,"attached":false,"cwd":"/"}]})";
    // The null id comes first and "s" last. A reader that gave up on the row at the null would
    // return 0 rows, while the last value makes it a good row.
    EXPECT_EQ(FleetSessionSearchResponse::fromBytes(lossyRepeated).sessions.size(), 1);
    EXPECT_EQ(FleetSessionSearchResponse::fromJson(json::parse(lossyRepeated), QString()).sessions.size(), 1);
    // The id 5 alone would only cost the row. The number past the double range comes after it, so
    // the rest of a failing row has to be checked before the row may be skipped.
    const QByteArray lossyThenBroken = R"({"ok":true,"errors":{},"sessions":[{"id":5,"title":[1e309]}]})";
    EXPECT_THROW(FleetSessionSearchResponse::fromBytes(lossyThenBroken), JsonError);
    EXPECT_THROW(FleetSessionSearchResponse::fromJson(json::parse(lossyThenBroken), QString()), JsonError);

    const QByteArray repeatedRow = R"({"machines":[{"id":"k1","name":"first","name":"last"}]})";
    EXPECT_EQ(MachineRegistryResponse::fromBytes(repeatedRow), MachineRegistryResponse::fromJson(json::parse(repeatedRow), QString()));
    // Checks the value itself too, since both readers could agree on "first".
    EXPECT_EQ(MachineRegistryResponse::fromBytes(repeatedRow).rows.value(0).name, "last");
}
