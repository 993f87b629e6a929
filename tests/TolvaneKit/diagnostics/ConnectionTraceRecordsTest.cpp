/*
 * Checks the JSON side of connection traces: the wire texts of the enums, the exact bytes of an
 * encoded trace, the rules for reading one back, the batch that groups traces and the answer to an
 * upload. One sample trace serves most tests; helpers encode it, change a single member and return
 * the resulting error text, so a failure can be matched to the path of the bad member. Reading
 * skips unknown keys and takes null as absent for optional members, but a missing, null or
 * mistyped required member throws.
 */
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/diagnostics/ConnectionTrace.h"
#include "TolvaneKit/diagnostics/ConnectionTraceBatch.h"
#include "TolvaneKit/diagnostics/ConnectionTraceContract.h"
#include "TolvaneKit/diagnostics/ConnectionTraceUploadResponse.h"

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

using namespace tolvane;
namespace C = tolvane::ConnectionTraceContract;

namespace {

// QJsonObject keeps its keys sorted and the compact format adds no spaces, so equal objects give
// equal bytes whatever order their members were inserted in.
QByteArray bytesOf(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The three spans cover the forms a span can take: a fractional time with no byte count, one with
// a byte count, and a failed one with an error. Two share a name, which a trace allows. The
// network values are given in the order type, constrained, expensive.
ConnectionTrace sampleTrace(const QString& id = "00ff00ff00ff00ff")
{
    ConnectionTrace t;
    t.traceId = id;
    t.platform = C::Platform::mac;
    t.appVersion = "1.4 (88)";
    t.network = {C::NetworkType::wifi, false, true};
    t.kind = C::Kind::open;
    t.target = {"server", "claude"};
    t.startedAt = "2025-03-04T05:06:07Z";
    t.spans = {
        ConnectionTrace::SpanRecord(C::Span::tapToRequest, 12.5, std::nullopt, true),
        ConnectionTrace::SpanRecord(C::Span::terminalFirstFrame, 40, 2048, true),
        ConnectionTrace::SpanRecord("terminal_first_frame", 0, std::nullopt, false, QString("sign-in required")),
    };
    return t;
}

// Keys are alphabetical at every level, whole numbers such as 40 carry no decimal point, and bytes
// and error appear only in the spans that have them. Any change to the member names or the
// optional handling breaks this text.
const QByteArray kSampleBytes =
    R"json({"appVersion":"1.4 (88)","kind":"open","network":{"constrained":false,"expensive":true,"type":"wifi"},)json"
    R"("platform":"mac","spans":[{"ms":12.5,"name":"tap_to_request","ok":true},)"
    R"({"bytes":2048,"ms":40,"name":"terminal_first_frame","ok":true},)"
    R"({"error":"sign-in required","ms":0,"name":"terminal_first_frame","ok":false}],)"
    R"("startedAt":"2025-03-04T05:06:07Z","target":{"cli":"claude","machine":"server"},"traceId":"00ff00ff00ff00ff"})";

// Returns a marker text when decoding succeeds, so a trace that should have been refused shows up
// as a mismatch instead of passing unnoticed. The empty path makes the messages start at the
// member name.
QString traceError(const QByteArray& bytes)
{
    try {
        ConnectionTrace::fromJson(json::parse(bytes), QString());
    } catch (const JsonError& e) {
        return e.text();
    }
    return QStringLiteral("<decoded>");
}

/// The sample's JSON with one member replaced (or removed when `value` is undefined).
QByteArray sampleWith(const QString& key, const QJsonValue& value)
{
    QJsonObject o = sampleTrace().toJson();
    if (value.isUndefined()) o.remove(key);
    else o.insert(key, value);
    return bytesOf(o);
}

} // namespace

TEST(ConnectionTraceContract, WireTextsAndOrder)
{
    QStringList platforms, kinds, networks, spans, speed;
    for (auto p : C::allPlatforms()) platforms << C::toString(p);
    for (auto k : C::allKinds()) kinds << C::toString(k);
    for (auto n : C::allNetworkTypes()) networks << C::toString(n);
    for (auto s : C::allSpans()) spans << C::toString(s);
    for (auto s : C::allSpeedtestSpans()) speed << C::toString(s);
    // Whole lists are compared, so the order of the values is fixed here as well as their texts;
    // adding an enum value means extending the matching list.
    EXPECT_EQ(platforms, (QStringList{"ios", "ipad", "mac"}));
    EXPECT_EQ(kinds, (QStringList{"open", "reconnect", "speedtest"}));
    EXPECT_EQ(networks, (QStringList{"wifi", "cellular", "wired", "unknown"}));
    EXPECT_EQ(spans, (QStringList{"tap_to_request", "session_list", "history_first_page", "history_render",
                                  "terminal_ws_connect", "terminal_first_frame", "terminal_replay_bytes",
                                  "reconnect_attempt", "ready_total"}));
    EXPECT_EQ(speed, (QStringList{"speedtest_ping", "speedtest_download", "speedtest_open_cycle", "speedtest_total"}));

    for (const QString& s : spans) EXPECT_EQ(C::toString(*C::spanFromString(s)), s);
    for (const QString& s : speed) EXPECT_EQ(C::toString(*C::speedtestSpanFromString(s)), s);
    EXPECT_EQ(C::kindFromString(u"reconnect"), C::Kind::reconnect);
    EXPECT_FALSE(C::platformFromString(u"android"));
    // Matching is case sensitive: "mac" is a platform and "Mac" is not.
    EXPECT_FALSE(C::platformFromString(u"Mac"));
    EXPECT_FALSE(C::networkTypeFromString(u"ethernet"));
    EXPECT_FALSE(C::networkTypeFromString(u"WIFI"));
    // The two span families do not read each other's texts, and a speed test span needs its full
    // text including the prefix.
    EXPECT_FALSE(C::spanFromString(u"speedtest_ping"));
    EXPECT_FALSE(C::speedtestSpanFromString(u"ping"));
}

TEST(ConnectionTraceContract, RoutesAndLimits)
{
    struct Case {
        qint64 bytes;
        const char* suffix;
    };
    // Counts below 1 are raised to 1, so 0 and -5 both ask for one byte. The last case is larger
    // than 32 bits can hold and would come out wrong if the count were narrowed on the way.
    for (const Case& c : {Case{0, "1"}, Case{-5, "1"}, Case{1, "1"}, Case{2, "2"}, Case{1000000, "1000000"},
                          Case{5000000000LL, "5000000000"}})
        EXPECT_EQ(C::payloadPath(c.bytes), "/api/home/diagnostics/speedtest/payload?bytes=" + QString(c.suffix)) << c.bytes;
    EXPECT_EQ(QString(C::tracePath), "/api/home/diagnostics/connection-trace");
    EXPECT_EQ(QString(C::pingPath), "/api/home/diagnostics/speedtest/ping");
    // The batch limit is above the ring capacity, so a full ring of 50 traces fits into one batch
    // without losing any.
    EXPECT_EQ(C::maxTracesPerBatch, 60);
    EXPECT_EQ(C::ringCapacity, 50);
}

TEST(ConnectionTrace, EncodesByteExactAndReadsBack)
{
    const ConnectionTrace trace = sampleTrace();
    EXPECT_EQ(bytesOf(trace.toJson()), kSampleBytes);
    EXPECT_EQ(ConnectionTrace::fromJson(json::parse(kSampleBytes), QString()), trace);
    EXPECT_EQ(trace.id(), trace.traceId);
}

TEST(ConnectionTrace, ReadsAnyKeyOrderIgnoresUnknownKeysAndKeepsFreeSpanNames)
{
    // The start time "S" is accepted because it is kept as text and not parsed as a date. The null
    // bytes and error read as absent, and the span name need not be one of the enum's.
    const QByteArray reordered =
        R"({"traceId":"abc","spans":[{"ok":true,"name":"custom step","ms":1.25,"bytes":null,"error":null,"x":1}],)"
        R"("startedAt":"S","target":{"machine":"m","cli":"c","extra":true},"kind":"speedtest",)"
        R"("network":{"type":"unknown","expensive":false,"constrained":true},"appVersion":"v","platform":"ipad","more":[]})";
    const ConnectionTrace t = ConnectionTrace::fromJson(json::parse(reordered), QString());
    EXPECT_EQ(t.kind, C::Kind::speedtest);
    EXPECT_EQ(t.platform, C::Platform::ipad);
    EXPECT_TRUE(t.network.constrained);
    ASSERT_EQ(t.spans.size(), 1);
    EXPECT_EQ(t.spans[0], ConnectionTrace::SpanRecord("custom step", 1.25, std::nullopt, true));
    // Absent optionals are written as missing keys, never null.
    EXPECT_EQ(bytesOf(t.spans[0].toJson()), QByteArray(R"({"ms":1.25,"name":"custom step","ok":true})"));
}

TEST(ConnectionTrace, StrictReadingFailsTheWholeTrace)
{
    // The keys come from the encoded sample itself, so a required member added to the sample later
    // is covered without touching this loop. Each top-level member is tried twice, once removed
    // and once null.
    for (const QString& key : sampleTrace().toJson().keys()) {
        EXPECT_EQ(traceError(sampleWith(key, QJsonValue::Undefined)), key + ": missing");
        EXPECT_EQ(traceError(sampleWith(key, QJsonValue::Null)), key + ": is null");
    }
    EXPECT_EQ(traceError(sampleWith("platform", "android")), R"(platform: unknown value "android")");
    EXPECT_EQ(traceError(sampleWith("kind", "OPEN")), R"(kind: unknown value "OPEN")");
    EXPECT_EQ(traceError(sampleWith("network", QJsonObject{{"type", "ethernet"}, {"constrained", false}, {"expensive", false}})),
              R"(network.type: unknown value "ethernet")");
    // Types are not converted: 0 does not stand for false here, nor does the text "1" stand for a
    // number in the span case below.
    EXPECT_EQ(traceError(sampleWith("network", QJsonObject{{"type", "wifi"}, {"constrained", 0}, {"expensive", false}})),
              "network.constrained: expected true or false, found a number");
    EXPECT_EQ(traceError(sampleWith("target", QJsonObject{{"machine", "m"}})), "target.cli: missing");
    // The path in the message includes the list index, so the bad span can be found in a long
    // trace.
    EXPECT_EQ(traceError(sampleWith("spans", QJsonArray{QJsonObject{{"name", "x"}, {"ok", true}}})), "spans[0].ms: missing");
    EXPECT_EQ(traceError(sampleWith("spans", QJsonArray{QJsonObject{{"name", "x"}, {"ms", "1"}, {"ok", true}}})),
              "spans[0].ms: expected a number, found text");
    // The byte count is optional, but when present it must be whole; 1.5 is refused rather than
    // rounded.
    EXPECT_EQ(traceError(sampleWith("spans", QJsonArray{QJsonObject{{"name", "x"}, {"ms", 1}, {"ok", true}, {"bytes", 1.5}}})),
              "spans[0].bytes: expected a whole number that fits 64 bits");
    EXPECT_EQ(traceError(sampleWith("appVersion", 3)), "appVersion: expected text, found a number");

    // One failing trace fails the whole list it stands in.
    QJsonArray list{sampleTrace().toJson(), json::parse(sampleWith("kind", "bogus"))};
    EXPECT_THROW(json::decode<QList<ConnectionTrace>>(list, "traces"), JsonError);
}

TEST(ConnectionTrace, TraceIdsAreSixteenLowerHexDigits)
{
    const QRegularExpression shape("^[0-9a-f]{16}$");
    QSet<QString> seen;
    for (int i = 0; i < 500; ++i) {
        const QString id = ConnectionTrace::makeTraceId();
        EXPECT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // Sixteen hex digits hold 64 bits, so among 500 evenly spread random ids a repeat is far too
    // unlikely to fail this by chance.
    EXPECT_EQ(seen.size(), 500);
}

TEST(ConnectionTraceBatch, KeepsTheLastSixtyTraces)
{
    QList<ConnectionTrace> traces;
    for (int i = 1; i <= 61; ++i) traces.append(sampleTrace(QString::number(i)));

    const ConnectionTraceBatch full(traces);
    // The constructor drops from the front: of the ids "1" to "61", "1" goes and "2" to "61" stay
    // in order. Callers should therefore put the traces they most want to keep at the end.
    ASSERT_EQ(full.traces.size(), 60);
    EXPECT_EQ(full.traces.first().traceId, "2");
    EXPECT_EQ(full.traces.last().traceId, "61");

    // Exactly sixty is still within the limit, so nothing is dropped.
    const ConnectionTraceBatch sixty(traces.mid(0, 60));
    EXPECT_EQ(sixty.traces, traces.mid(0, 60));

    EXPECT_EQ(bytesOf(ConnectionTraceBatch(QList<ConnectionTrace>{}).toJson()), QByteArray(R"({"traces":[]})"));
    // The delivery target is given as machine, cli, id, and its key is written only when a target
    // is set, as the line above shows.
    EXPECT_EQ(bytesOf(ConnectionTraceBatch({}, ConnectionTraceBatch::DeliverTo{"m1", "claude", "s-1"}).toJson()),
              QByteArray(R"({"deliverTo":{"cli":"claude","id":"s-1","machine":"m1"},"traces":[]})"));

    // Reading applies no limit.
    QJsonArray array;
    for (const ConnectionTrace& t : traces) array.append(t.toJson());
    // Only the constructor that takes a list trims; all 61 traces survive reading, so code that
    // handles a decoded batch cannot count on the limit.
    const ConnectionTraceBatch read = ConnectionTraceBatch::fromJson(QJsonObject{{"traces", array}}, QString());
    EXPECT_EQ(read.traces.size(), 61);
    EXPECT_FALSE(read.deliverTo);
    // The delivery target may be absent as a whole, but once present it needs all its members;
    // here the id is missing.
    EXPECT_THROW(ConnectionTraceBatch::fromJson(json::parse(R"({"traces":[],"deliverTo":{"machine":"m","cli":"c"}})"), {}),
                 JsonError);
}

TEST(ConnectionTraceUploadResponse, OnlyOkIsRequiredAndQueuedMeansDelivered)
{
    const auto minimal = ConnectionTraceUploadResponse::fromBytes(R"({"ok":true})");
    EXPECT_TRUE(minimal.ok);
    EXPECT_FALSE(minimal.stored || minimal.batchId || minimal.delivered);
    EXPECT_FALSE(minimal.deliveredToSession());

    const auto full = ConnectionTraceUploadResponse::fromBytes(
        R"({"delivered":"queued","batchId":"b-7","stored":3,"ok":false,"extra":{}})");
    // The answer says ok is false and yet counts as delivered on the next line: deliveredToSession
    // goes by the delivered text and not by ok.
    EXPECT_EQ(full, (ConnectionTraceUploadResponse{false, 3, QString("b-7"), QString("queued")}));
    EXPECT_TRUE(full.deliveredToSession());

    struct Case {
        const char* body;
        bool delivered;
    };
    // Only the exact lower-case text "queued" counts as delivered. Null is accepted for the
    // optional members and means the same as leaving them out.
    for (const Case& c : {Case{R"({"ok":true,"delivered":"Queued"})", false}, Case{R"({"ok":true,"delivered":"sent"})", false},
                          Case{R"({"ok":true,"delivered":null,"stored":null,"batchId":null})", false},
                          Case{R"({"ok":true,"delivered":"queued"})", true}})
        EXPECT_EQ(ConnectionTraceUploadResponse::fromBytes(c.body).deliveredToSession(), c.delivered) << c.body;

    // The text "true" does not pass for a boolean. An optional member of the wrong type also fails
    // the whole answer, as the stored count given as text shows.
    for (const char* bad : {R"({})", R"({"ok":"true"})", R"({"ok":null})", R"({"ok":true,"stored":"3"})"})
        EXPECT_THROW(ConnectionTraceUploadResponse::fromBytes(bad), JsonError) << bad;
}
