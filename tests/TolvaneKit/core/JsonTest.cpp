/*
 * Exercises a JSON library from both ends: reading through json::parse with ObjectReader and
 * decode, reading straight from bytes with readDocument, and writing with ObjectWriter. Failed
 * reads on the value road throw JsonError, which jsonErrorOf turns into a string, so the
 * expectations pin the exact key path and wording. Event and the local Counter supply the fromJson
 * hook that typed reads go through. Each test builds its own documents, so no state or order is
 * shared between them.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonBytes.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>

#include <limits>
#include <optional>

using namespace tolvane;

namespace {

// Both fields are required, so one bad or absent field makes the whole element fail. The braced
// return evaluates left to right: {"id":3} already fails on id, before at is looked up.
struct Event {
    QString id;
    QString at;
    static Event fromJson(const QJsonValue& v, const QString& path)
    {
        // Handing the path on is what lets an error inside a list element read "events[3].at"
        // instead of just "at".
        json::ObjectReader r(v, path);
        return {r.required<QString>(u"id"), r.required<QString>(u"at")};
    }
};

// A call that does not throw yields "<no error>", so the comparison in the caller fails visibly.
// Exceptions other than JsonError pass through to the test framework.
QString jsonErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const JsonError& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST(Json, ErrorsCarryTheKeyPath)
{
    const QJsonValue doc = json::parse(R"({"events":[{"id":"a","at":"x"},{"id":"b","at":"y"},{"id":"c","at":"z"},{"id":"d","at":7}]})");
    json::ObjectReader r(doc);
    // The first three events are well formed, so the index 3 shows that list positions in the path
    // count from zero.
    EXPECT_EQ(jsonErrorOf([&] { r.required<QList<Event>>(u"events"); }), "events[3].at: expected text, found a number");
    EXPECT_EQ(jsonErrorOf([&] { r.required<QString>(u"missing"); }), "missing: missing");
    // A key that is present but null gets its own wording, distinct from "missing", and child()
    // joins its key to the path with a dot.
    json::ObjectReader nested(json::parse(R"({"a":{"b":null}})"));
    EXPECT_EQ(jsonErrorOf([&] { nested.child(u"a").required<qint64>(u"b"); }), "a.b: is null");
}

TEST(Json, WholeNumbersAreCheckedExactly)
{
    struct Case {
        const char* json;
        const char* expected; // number, or error text
    };
    const Case cases[] = {
        {"42", "42"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"9223372036854775807", "9223372036854775807"},
        {"3.0", "3"},
        {"3.5", "n: expected a whole number that fits 64 bits"},
        {"1e300", "n: expected a whole number that fits 64 bits"},
        {"18446744073709551616", "n: expected a whole number that fits 64 bits"},
        // Both ends: Qt's parser keeps every number whose double is -2^63 as
        // the integer INT64_MIN; the value road reads those as doubles.
        {"9223372036854775808", "n: expected a whole number that fits 64 bits"},
        {"-9223372036854775809", "n: expected a whole number that fits 64 bits"},
        {"-9223372036854776000", "n: expected a whole number that fits 64 bits"},
        {"-9223372036854775808.0", "n: expected a whole number that fits 64 bits"},
        {"-9.223372036854775808e18", "n: expected a whole number that fits 64 bits"},
        {"-9223372036854775807", "-9223372036854775807"},
        {"\"42\"", "n: expected a whole number, found text"},
        {"true", "n: expected a whole number, found true or false"},
    };
    for (const Case& c : cases) {
        // The number is spliced in as raw text so that its spelling reaches the parser: "3.0" and
        // "3" are different input here, though both must read as 3.
        const QJsonObject o = json::parseObject(QByteArray("{\"n\":") + c.json + "}");
        json::ObjectReader r(o);
        QString got;
        try {
            got = QString::number(r.required<qint64>(u"n"));
        } catch (const JsonError& e) {
            got = e.text();
        }
        EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.json;
    }
    // 4294967296 is 2^32: it fits 64 bits, so only the narrower range check can reject it.
    EXPECT_EQ(jsonErrorOf([] { json::decode<int>(json::parse("4294967296"), "n"); }), "n: expected a whole number that fits 32 bits");
}

// A whole number just outside int64 is an error on both roads, at both ends,
// wherever it sits in the document; read as a plain number it is still one.
TEST(Json, WholeNumbersOutsideInt64FailOnBothRoads)
{
    struct Counter {
        qint64 count = 0;
        static Counter fromJson(const QJsonValue& v, const QString& path)
        {
            return Counter{json::ObjectReader(v, path).required<qint64>(u"count")};
        }
    };
    // The first two lie one past each end of the range. A double cannot tell them from 2^63 and
    // -2^63, so a check made only after rounding could mistake -9223372036854775809 for the valid
    // minimum.
    const char* const outside[] = {"9223372036854775808", "-9223372036854775809", "-9223372036854775810",
                                   "99999999999999999999", "-99999999999999999999"};
    for (const char* number : outside) {
        SCOPED_TRACE(number);
        const QByteArray doc = QByteArray(R"({"a":[{"x":"2026-12-18","count":)") + number + "}]}";
        // The value road.
        const QJsonValue value = json::parse(doc);
        // The element is picked out with plain Qt calls, which carry no path, so "a[0]" is passed
        // by hand. The byte road below has to build the same prefix itself.
        EXPECT_EQ(jsonErrorOf([&] { json::decode<Counter>(value.toObject().value("a").toArray().at(0), "a[0]"); }),
                  "a[0].count: expected a whole number that fits 64 bits");
        EXPECT_EQ(jsonErrorOf([&] { json::decode<qint64>(json::parse(number), "n"); }),
                  "n: expected a whole number that fits 64 bits");
        EXPECT_DOUBLE_EQ(json::decode<double>(json::parse(number), "n"), QByteArray(number).toDouble());
        // The byte road reads the same bytes to the same error.
        std::optional<JsonError> recorded;
        // Failure here is reported by a false return and a filled optional, not by a throw out of
        // readDocument.
        const bool read = json::bytes::readDocument(
            doc,
            [](json::BytesNode& root) {
                root.members([](const json::Key&, json::BytesNode& list) {
                    list.elements([](json::BytesNode& item) {
                        item.members([](const json::Key& key, json::BytesNode& v) {
                            // Only count is read as an integer. Asking the same of "x", which
                            // comes first and holds text, would be a different error.
                            if (key == QLatin1StringView("count")) (void)v.int64();
                        });
                    });
                });
            },
            &recorded);
        EXPECT_FALSE(read);
        // ASSERT leaves the test here, so the empty optional is never dereferenced on the next
        // line.
        ASSERT_TRUE(recorded.has_value());
        EXPECT_EQ(recorded->text(), "a[0].count: expected a whole number that fits 64 bits");
    }
    // The exact ends still read, on both roads.
    EXPECT_EQ(json::decode<qint64>(json::parse("-9223372036854775808"), "n"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(json::decode<qint64>(json::parse("[9223372036854775807]").toArray().at(0), "n"),
              std::numeric_limits<qint64>::max());
    // Text that only looks like such a number is text.
    EXPECT_EQ(json::parse(R"({"t":"-9223372036854775809"})").toObject().value("t").toString(), "-9223372036854775809");
}

TEST(Json, RangeCheckedConversionRejectsNaNAndInfinities)
{
    EXPECT_FALSE(json::toInt64(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(json::toInt64(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(json::toInt64(-std::numeric_limits<double>::infinity()));
    // The upper limit is 2^63, about 9.223e18, so 9.3e18 is out, while -9.2e18 below is still
    // inside the lower limit.
    EXPECT_FALSE(json::toInt64(9.3e18));
    EXPECT_FALSE(json::toInt64(1.5));
    // Passing false lets a fraction through and drops it; by default 1.5 gives no value.
    EXPECT_EQ(json::toInt64(1.5, false), 1);
    EXPECT_EQ(json::toInt64(-9.2e18), qint64(-9.2e18));
}

TEST(Json, AbsentNullAndWrongTypeAreTold)
{
    json::ObjectReader r(json::parse(R"({"a":null,"b":"x","c":5})"));
    // optional treats null and absent alike, as empty, but still throws on a wrong type. tolerant
    // also swallows the wrong type and returns the fallback.
    EXPECT_FALSE(r.optional<QString>(u"a"));
    EXPECT_FALSE(r.optional<QString>(u"zz"));
    EXPECT_EQ(r.optional<QString>(u"b"), QString("x"));
    EXPECT_EQ(jsonErrorOf([&] { r.optional<QString>(u"c"); }), "c: expected text, found a number");
    EXPECT_EQ(r.value<QString>(u"zz", "d"), "d");
    EXPECT_EQ(r.tolerant<QString>(u"c", "fallback"), "fallback");
    // has() wants a value that is not null, while contains() asks only whether the key exists.
    EXPECT_FALSE(r.has(u"a"));
    EXPECT_TRUE(r.contains(u"a"));
}

TEST(Json, LossyListsSkipBadElementsButNotABadList)
{
    json::ObjectReader r(json::parse(R"({"xs":[{"id":"a","at":"1"},{"id":3},{"id":"c","at":"2"}],"bad":{}})"));
    const QList<Event> events = r.lossyList<Event>(u"xs");
    // The middle element is dropped, so "c" moves from index 2 to index 1. The size must be
    // asserted before that index is used.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[1].id, "c");
    EXPECT_TRUE(r.lossyList<Event>(u"none").isEmpty());
    EXPECT_EQ(jsonErrorOf([&] { r.lossyList<Event>(u"bad"); }), "bad: expected a list, found an object");
}

TEST(Json, MalformedDocumentsFailWithAnError)
{
    // Covers empty input, cut-off documents, a missing value, a truncated literal and a second
    // document after the first.
    for (const char* bad : {"", "{", "{\"a\":}", "[1,2", "nul", "{} {}"})
        EXPECT_THROW(json::parse(bad), JsonError) << bad;
    // "[1]" is valid JSON; it is refused only because the root must be an object. parse itself
    // accepts even a bare string as root.
    EXPECT_THROW(json::parseObject("[1]"), JsonError);
    EXPECT_EQ(json::parse("\"x\"").toString(), "x");
}

TEST(Json, WriterOmitsAbsentOptionalsAndKeepsOrder)
{
    json::ObjectWriter inner;
    // z is set before a on purpose: QJsonObject sorts its keys, so only a writer that keeps its
    // own order can output z first.
    inner.set("z", 1).set("a", 2);
    json::ObjectWriter w;
    w.set("machine", "mac").set("cli", "claude").setOptional<QString>("model", std::nullopt).setOptional<qint64>("hour", 7);
    w.set("nested", inner);
    w.set("list", QJsonArray{1, "two", QJsonValue()});
    EXPECT_EQ(w.toOrderedBytes(), R"({"machine":"mac","cli":"claude","hour":7,"nested":{"z":1,"a":2},"list":[1,"two",null]})");
    EXPECT_FALSE(w.toObject().contains("model"));
    // Setting an existing key replaces its value in place, so cli stays between machine and hour
    // instead of moving to the end.
    w.set("cli", "codex");
    EXPECT_TRUE(w.toOrderedBytes().startsWith(R"({"machine":"mac","cli":"codex","hour":7,)"));
    EXPECT_EQ(json::toBytes(QJsonValue("a\"b")), R"("a\"b")");
}

TEST(Json, RawControlCharactersInsideTextAreRefused)
{
    // The C++ escape puts a real newline byte inside the JSON text. The doubled backslash two
    // lines down sends the two characters \n instead, which is a legal JSON escape.
    EXPECT_THROW(json::parse("{\"a\":\"x\ny\"}"), JsonError);
    EXPECT_THROW(json::parse("\"tab\there\""), JsonError);
    EXPECT_EQ(json::parse("{\"a\":\"x\\ny \\\"q\\\\\"}\n").toObject().value("a").toString(), "x\ny \"q\\");
    // Raw tabs and line breaks remain allowed between tokens; the ban applies only inside quotes.
    EXPECT_EQ(json::parse("{\n\t\"a\" :\r\n 1 }").toObject().value("a").toInt(), 1);
}
