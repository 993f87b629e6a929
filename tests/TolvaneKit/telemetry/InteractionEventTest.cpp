/*
 * Pins down the JSON form of interaction events, along with the detail contract, the upload batch,
 * its receipt and the cutting of texts. Events come from two builders, are encoded with toJson()
 * and compared as compact bytes, or raw bytes go through json::parse and fromJson() and the error
 * text is compared. The two directions follow different rules: encoding leaves out a key on other
 * kinds and details the contract refuses, while decoding keeps both as they arrive. Expected bytes
 * are spelled out by hand, so a change to a builder's values has to be repeated in them.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/telemetry/InteractionDetailContract.h"
#include "TolvaneKit/telemetry/InteractionEvent.h"
#include "TolvaneKit/telemetry/InteractionEventBatch.h"
#include "TolvaneKit/telemetry/TelemetryText.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonDocument>

using namespace tolvane;

namespace {

// QJsonObject keeps its members sorted by key, so an object has one compact form and the expected
// strings list their members alphabetically, whatever order they were inserted in.
QByteArray bytesOf(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Folds both results into one string, the error text or the marker "<decoded>", so that failures
// and successes can be compared the same way. Only JsonError is caught; another exception type
// reaches the test framework and fails the test.
QString decodeError(const QByteArray& bytes)
{
    try {
        InteractionEvent::fromJson(json::parse(bytes), QString());
    } catch (const JsonError& e) {
        return e.text();
    }
    return QStringLiteral("<decoded>");
}

// Sets every optional member. The kind has to be key, because the encoder would drop the key text
// for another kind.
InteractionEvent fullKeyEvent()
{
    InteractionEvent e;
    e.seq = 7;
    e.t = "2026-03-01T09:30:05Z";
    e.device = {"dev-1", InteractionPlatform::mac, "1.4"};
    e.view = {"chat", InteractionEvent::Session{"m1", "claude", "s-1"}, "chat"};
    e.kind = InteractionKind::key;
    e.target = InteractionEvent::Target{"filter", "Models", "search", "model-filter"};
    e.key = "printable";
    e.outcome = InteractionOutcome::responded;
    e.latencyMs = 12;
    e.detail = InteractionDetail{{"keyClass", "printable"}};
    return e;
}

// Leaves target, key, outcome, latency and detail unset and gives no session, so a test sees just
// the members it adds itself.
InteractionEvent minimalEvent(InteractionKind kind)
{
    InteractionEvent e;
    e.seq = 1;
    e.t = "2026-03-01T09:30:05Z";
    e.device = {"dev-1", InteractionPlatform::mac, "0"};
    e.view = {"sessions", std::nullopt, "other"};
    e.kind = kind;
    return e;
}

// The encoded device of minimalEvent() as a bare member without outer braces, ready to be joined
// into a larger object. It must follow that builder's values.
const QByteArray kMinimalDevice = R"("device":{"appVersion":"0","id":"dev-1","platform":"mac"})";

} // namespace

TEST(InteractionVocabulary, RawValuesAreExactAndCaseSensitive)
{
    // The order counts as well as the content: the kinds are collected from this list and compared
    // with allInteractionKinds(), so a new kind belongs at the same position in both.
    const QList<std::pair<InteractionKind, QString>> kinds{
        {InteractionKind::click, "click"}, {InteractionKind::tap, "tap"},         {InteractionKind::key, "key"},
        {InteractionKind::drag, "drag"},   {InteractionKind::scroll, "scroll"},   {InteractionKind::focus, "focus"},
        {InteractionKind::nav, "nav"},     {InteractionKind::request, "request"}, {InteractionKind::socket, "socket"},
        {InteractionKind::termInput, "term_input"}, {InteractionKind::termEcho, "term_echo"},
        {InteractionKind::error, "error"}, {InteractionKind::perf, "perf"},       {InteractionKind::hang, "hang"},
        {InteractionKind::typing, "typing"},
    };
    QList<InteractionKind> declared;
    for (const auto& [kind, raw] : kinds) {
        EXPECT_EQ(toString(kind), raw);
        EXPECT_EQ(interactionKindFromString(raw), kind) << raw.toStdString();
        declared.append(kind);
    }
    EXPECT_EQ(allInteractionKinds(), declared);
    // Near misses that must not be matched loosely: a word cut short, wrong case, the C++
    // enumerator name and the empty string.
    for (const char* bad : {"term_in", "Click", "termInput", "", "KEY"})
        EXPECT_FALSE(interactionKindFromString(QString::fromUtf8(bad))) << bad;

    EXPECT_EQ(toString(InteractionOutcome::responded), "RESPONDED");
    EXPECT_EQ(toString(InteractionOutcome::noStateChange), "NO_STATE_CHANGE");
    EXPECT_EQ(toString(InteractionOutcome::error), "ERROR");
    EXPECT_EQ(toString(InteractionOutcome::interrupted), "INTERRUPTED");
    EXPECT_EQ(interactionOutcomeFromString(u"NO_STATE_CHANGE"), InteractionOutcome::noStateChange);
    EXPECT_FALSE(interactionOutcomeFromString(u"responded"));

    EXPECT_EQ(interactionPlatformFromString(u"ipados"), InteractionPlatform::ipados);
    EXPECT_EQ(toString(InteractionPlatform::mac), "mac");
    EXPECT_FALSE(interactionPlatformFromString(u"linux"));
}

TEST(InteractionEventCoding, FullEventEncodesEveryMemberByteExact)
{
    EXPECT_EQ(bytesOf(fullKeyEvent().toJson()),
              QByteArray(R"({"detail":{"keyClass":"printable"},"device":{"appVersion":"1.4","id":"dev-1","platform":"mac"},)"
                         R"("key":"printable","kind":"key","latencyMs":12,"outcome":"RESPONDED","seq":7,)"
                         R"("t":"2026-03-01T09:30:05Z","target":{"action":"filter","label":"Models","path":"model-filter","role":"search"},)"
                         R"("v":1,"view":{"mode":"chat","screen":"chat","session":{"cli":"claude","id":"s-1","machine":"m1"}}})"));
}

// An unset optional leaves no member behind, at the top level and inside the target alike. The
// session is the exception and is written as null.
TEST(InteractionEventCoding, AbsentOptionalsAreOmittedAndAMissingSessionIsNull)
{
    InteractionEvent tap = minimalEvent(InteractionKind::tap);
    tap.key = "printable"; // never written for a kind other than key
    tap.target = InteractionEvent::Target{std::nullopt, "Send", std::nullopt, std::nullopt};
    EXPECT_EQ(bytesOf(tap.toJson()),
              "{" + kMinimalDevice + R"(,"kind":"tap","seq":1,"t":"2026-03-01T09:30:05Z","target":{"label":"Send"},)"
                  R"("v":1,"view":{"mode":"other","screen":"sessions","session":null}})");

    // The same event with only its kind changed now writes the key, so it is the kind that decides
    // and not the key text.
    InteractionEvent key = tap;
    key.kind = InteractionKind::key;
    EXPECT_EQ(key.toJson().value("key").toString(), "printable");
}

// The filter works entry by entry: status 0 together with a url keeps the status and loses the
// url. When no entry survives, the detail member is left out rather than written as an empty
// object.
TEST(InteractionEventCoding, DetailKeepsOnlyWhatTheContractAccepts)
{
    struct Case {
        InteractionDetail detail;
        QByteArray expected; // the "detail" member, or empty for none
    };
    const QList<Case> cases{
        {{{"status", 600}}, ""},
        {{{"status", 599}}, R"({"status":599})"},
        {{{"status", -1}}, ""},
        {{{"status", 0}, {"url", "https://x"}}, R"({"status":0})"},
        {{{"longPoll", 1}, {"bytes", "12"}}, ""},
        {{{"longPoll", true}, {"bytes", 12}, {"path", "/api/home/live"}}, R"({"bytes":12,"longPoll":true,"path":"/api/home/live"})"},
        {{{"path", "/api/home/sessions?q=hello"}}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        InteractionEvent e = minimalEvent(InteractionKind::request);
        e.detail = c.detail;
        const QJsonObject o = e.toJson();
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(o.contains("detail")) << bytesOf(o).toStdString();
        } else {
            EXPECT_EQ(bytesOf(o.value("detail").toObject()), c.expected);
        }
    }
}

TEST(InteractionDetailContract, AcceptsTable)
{
    struct Case {
        const char* key;
        InteractionDetailValue value;
        bool accepted;
    };
    // Rows sit on both sides of each limit. A status runs from 0 to 599. A method is in capitals,
    // with two letters too few, three enough, eight still accepted and nine too many. A path may
    // hold neither "?" nor "#". Numeric keys refuse booleans and digits given as text, and boolean
    // keys refuse 1 and "true". A keyClass must be a known word in exact case, while a reason may
    // be free text.
    const QList<Case> cases{
        {"status", 0, true},          {"status", 599, true},       {"status", 600, false},
        {"status", -1, false},        {"status", "200", false},    {"ms", 12, true},
        {"ms", true, false},          {"bytes", "12", false},      {"longPoll", true, true},
        {"longPoll", 1, false},       {"longPoll", "true", false}, {"keyboardUp", false, true},
        {"method", "GET", true},      {"method", "PATCH", true},   {"method", "DELETE", true},
        {"method", "patch", false},   {"method", "get", false},    {"method", "GE", false},
        {"method", "ABCDEFGH", true}, {"method", "ABCDEFGHI", false}, {"method", 3, false},
        {"path", "/api/home/live", true}, {"path", "/a?b", false}, {"path", "/a#b", false},
        {"keyClass", "printable", true}, {"keyClass", "modifier-combo", true}, {"keyClass", "letter", false},
        {"keyClass", "Printable", false}, {"reason", "anything at all", true}, {"appResumedAt", "x", true},
        {"screen", 5, false},         {"url", "https://x", false}, {"query", "needle", false},
        {"text", "hello", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InteractionDetailContract::accepts(c.value, QString::fromUtf8(c.key)), c.accepted)
            << c.key << " = " << c.value.displayText().toStdString();

    // Fixed sizes make an added or removed key fail here, so the lists cannot grow unnoticed.
    EXPECT_EQ(InteractionDetailContract::allowed().size(), 28);
    EXPECT_EQ(InteractionDetailContract::numeric().size(), 15);
    EXPECT_EQ(InteractionDetailContract::booleanKeys().size(), 5);
    // subtract() changes the set it is called on, hence the temporary copy. An empty remainder
    // means that each numeric key is also an allowed key; the next check does the same for the
    // boolean keys.
    EXPECT_TRUE(QSet<QString>(InteractionDetailContract::numeric()).subtract(InteractionDetailContract::allowed()).isEmpty());
    EXPECT_TRUE(QSet<QString>(InteractionDetailContract::booleanKeys()).subtract(InteractionDetailContract::allowed()).isEmpty());
}

TEST(InteractionEventCoding, DecodesWhatItEncodes)
{
    const InteractionEvent full = fullKeyEvent();
    EXPECT_EQ(InteractionEvent::fromJson(full.toJson(), QString()), full);
    EXPECT_EQ(full.id(), full.seq);

    // The session is encoded as null here and must come back unset, not as a session with empty
    // fields.
    const InteractionEvent minimal = minimalEvent(InteractionKind::perf);
    const InteractionEvent back = InteractionEvent::fromJson(minimal.toJson(), QString());
    EXPECT_EQ(back, minimal);
    EXPECT_FALSE(back.view.session);
}

// The encoder's rules are not applied on the way in: a click keeps its key, and the url entry
// stays although the contract refuses it. The view has no session member at all, which reads the
// same as null.
TEST(InteractionEventCoding, DecodingKeepsKeyAndDetailAsSent)
{
    const QByteArray bytes =
        "{" + kMinimalDevice +
        R"(,"kind":"click","key":"x","seq":3,"t":"T","v":1,"view":{"mode":"other","screen":"s"},)"
        R"("detail":{"n":3,"b":true,"s":"3","url":"https://x","big":3.0}})";
    const InteractionEvent e = InteractionEvent::fromJson(json::parse(bytes), QString());
    EXPECT_EQ(e.key, QString("x"));
    EXPECT_FALSE(e.view.session);
    ASSERT_TRUE(e.detail);
    EXPECT_EQ(e.detail->value("n"), InteractionDetailValue::integer(3));
    EXPECT_EQ(e.detail->value("b"), InteractionDetailValue::boolean(true));
    EXPECT_EQ(e.detail->value("s"), InteractionDetailValue::string("3"));
    EXPECT_EQ(e.detail->value("url"), InteractionDetailValue::string("https://x"));
    // A number without a fraction counts as an integer even when written 3.0, whereas 2.5 is
    // refused in the failure cases below.
    EXPECT_EQ(e.detail->value("big"), InteractionDetailValue::integer(3));
}

// An error text is the path from the root, a colon and the reason, as in "view.session.id:
// missing". Each failing case breaks a single member, so the expected path is unambiguous.
TEST(InteractionEventCoding, DecodingFailuresNameTheKeyPath)
{
    const QByteArray view = R"("view":{"mode":"other","screen":"s"})";
    // Supplies a valid device and view. The caller's members must not be empty, or the comma
    // before them would make the JSON invalid.
    auto event = [&](const QByteArray& members) { return "{" + kMinimalDevice + "," + view + "," + members + "}"; };
    EXPECT_EQ(decodeError(event(R"("kind":"term_in","seq":1,"t":"T","v":1)")), R"(kind: unknown value "term_in")");
    EXPECT_EQ(decodeError(event(R"("kind":"Click","seq":1,"t":"T","v":1)")), R"(kind: unknown value "Click")");
    // The same members with the full word decode, which shows that "term_in" above failed for its
    // kind alone.
    EXPECT_EQ(decodeError(event(R"("kind":"term_input","seq":1,"t":"T","v":1)")), "<decoded>");
    EXPECT_EQ(decodeError(event(R"("kind":"tap","t":"T","v":1)")), "seq: missing");
    EXPECT_EQ(decodeError(event(R"("kind":"tap","seq":1,"t":"T","v":1,"outcome":"DONE")")), R"(outcome: unknown value "DONE")");
    // A detail value that is neither a boolean nor a whole number is expected to be text, so null
    // and 2.5 are both reported against text.
    EXPECT_EQ(decodeError(event(R"("kind":"tap","seq":1,"t":"T","v":1,"detail":{"x":null})")), "detail.x: expected text, found null");
    EXPECT_EQ(decodeError(event(R"("kind":"tap","seq":1,"t":"T","v":1,"detail":{"x":2.5})")), "detail.x: expected text, found a number");
    // Written out in full because the event helper fixes the device, which is the part being
    // broken here and in the next case.
    EXPECT_EQ(decodeError(R"({"device":{"id":"d","platform":"android","appVersion":"1"},)" + view +
                          R"(,"kind":"tap","seq":1,"t":"T","v":1})"),
              R"(device.platform: unknown value "android")");
    EXPECT_EQ(decodeError(R"({"device":{"id":"d","platform":"mac"},)" + view + R"(,"kind":"tap","seq":1,"t":"T","v":1})"),
              "device.appVersion: missing");
    EXPECT_EQ(decodeError("{" + kMinimalDevice + R"(,"view":{"mode":"other","screen":"s","session":{"machine":"m","cli":"c"}},)"
                          R"("kind":"tap","seq":1,"t":"T","v":1})"),
              "view.session.id: missing");
}

TEST(InteractionDetailValue, LiteralsDisplayTextAndJson)
{
    // A string literal converts to bool by a built-in conversion, which C++ prefers to a
    // user-defined one to QString. The type therefore has to take literals in its own right, or
    // "GET" would turn into true.
    EXPECT_TRUE(InteractionDetailValue("GET").isString());
    EXPECT_TRUE(InteractionDetailValue(200).isInteger());
    EXPECT_TRUE(InteractionDetailValue(qint64(1) << 40).isInteger());
    EXPECT_TRUE(InteractionDetailValue(true).isBool());
    EXPECT_EQ(InteractionDetailValue(-42).displayText(), "-42");
    EXPECT_EQ(InteractionDetailValue(false).displayText(), "false");
    EXPECT_EQ(InteractionDetailValue("x").displayText(), "x");
    // The type is part of equality: 1, true and "1" are three different values.
    EXPECT_NE(InteractionDetailValue(1), InteractionDetailValue(true));
    EXPECT_NE(InteractionDetailValue("1"), InteractionDetailValue(1));
    // The largest unsigned value does not fit into qint64; it is held at the signed maximum
    // instead of wrapping round to -1.
    EXPECT_EQ(*InteractionDetailValue(std::numeric_limits<quint64>::max()).integerValue(),
              std::numeric_limits<qint64>::max());
}

// An empty batch still writes its events member, as an empty array. Otherwise the array follows
// the order of the list, checked here by sequence numbers 1 and 2.
TEST(InteractionEventBatch, EncodesEventsInQueueOrder)
{
    EXPECT_EQ(InteractionEventBatch{}.toBytes(), QByteArray(R"({"events":[]})"));
    InteractionEvent second = minimalEvent(InteractionKind::tap);
    second.seq = 2;
    const InteractionEventBatch batch{{minimalEvent(InteractionKind::tap), second}};
    const QJsonObject o = json::parseObject(batch.toBytes());
    ASSERT_EQ(o.keys(), QStringList{"events"});
    const QJsonArray events = o.value("events").toArray();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.at(0).toObject().value("seq").toInteger(), 1);
    EXPECT_EQ(events.at(1).toObject().value("seq").toInteger(), 2);
}

// Member order and extra members make no difference. A count that is absent, text, fractional or
// null throws JsonError, as do an array and bytes that are not JSON.
TEST(InteractionEventReceipt, BothCountsAreRequiredIntegers)
{
    EXPECT_EQ(InteractionEventReceipt::fromBytes(R"({"accepted":30,"dropped":0,"extra":1})"),
              (InteractionEventReceipt{30, 0}));
    EXPECT_EQ(InteractionEventReceipt::fromBytes(R"({"dropped":3,"accepted":27})"), (InteractionEventReceipt{27, 3}));
    for (const char* bad : {R"({"accepted":30})", R"({"dropped":0})", R"({"accepted":"30","dropped":0})",
                            R"({"accepted":30,"dropped":1.5})", R"({"accepted":30,"dropped":null})", "[]", "not json"})
        EXPECT_THROW(InteractionEventReceipt::fromBytes(bad), JsonError) << bad;
}

TEST(TelemetryText, CutsWholeCharactersOnly)
{
    EXPECT_EQ(TelemetryText::prefix("abcdef", 3), "abc");
    EXPECT_EQ(TelemetryText::prefix("abc", 60), "abc");
    EXPECT_EQ(TelemetryText::prefix("abc", 0), "");
    // A thumbs-up with a skin tone is one character of four UTF-16 units.
    const QString thumbs = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");
    // Two thumbs and a letter are nine UTF-16 units but three characters. Cutting by units could
    // split a surrogate pair or part the skin tone from its hand.
    EXPECT_EQ(TelemetryText::characterCount(thumbs + thumbs + "x"), 3);
    EXPECT_EQ(TelemetryText::prefix(thumbs + thumbs + "x", 1), thumbs);
    // An "e" and its combining accent are two units and one character, so a prefix of two keeps
    // four of the six units.
    EXPECT_EQ(TelemetryText::prefix("e\u0301e\u0301e\u0301", 2), QString("e\u0301e\u0301"));
    // A carriage return followed by a line feed counts as one character, which gives three for
    // four units.
    EXPECT_EQ(TelemetryText::characterCount("a\r\nb"), 3);
}
