/*
 * Converts a trace and its nested parts to JSON and back, and makes trace ids. Each part has a
 * toJson and fromJson pair, and the trace's own pair builds on those of its network, target and
 * spans. The two sides of a pair must use the same keys: a required key that is renamed or added
 * on one side only makes reading fail. Enumerations travel as text through the contract's name
 * functions.
 */
#include "TolvaneKit/diagnostics/ConnectionTrace.h"

#include "TolvaneKit/core/EnumNames.h"
#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRandomGenerator>

namespace tolvane {

// Network

QJsonObject ConnectionTrace::Network::toJson() const
{
    return QJsonObject{{QStringLiteral("type"), ConnectionTraceContract::toString(type)},
                       {QStringLiteral("constrained"), constrained},
                       {QStringLiteral("expensive"), expensive}};
}

ConnectionTrace::Network ConnectionTrace::Network::fromJson(const QJsonValue& json, const QString& path)
{
    // The parameter `json` does not hide the namespace here, because a name before :: is looked up
    // only among namespaces and types.
    const json::ObjectReader r(json, path);
    Network network;
    // Goes through the name table, so a text that is not in the table is an error and does not
    // fall back to the default.
    network.type = EnumNames::decode(r, u"type", ConnectionTraceContract::networkTypeFromString);
    network.constrained = r.required<bool>(u"constrained");
    network.expensive = r.required<bool>(u"expensive");
    return network;
}

// Target

QJsonObject ConnectionTrace::Target::toJson() const
{
    return QJsonObject{{QStringLiteral("machine"), machine}, {QStringLiteral("cli"), cli}};
}

ConnectionTrace::Target ConnectionTrace::Target::fromJson(const QJsonValue& json, const QString& path)
{
    const json::ObjectReader r(json, path);
    // The values are matched to the fields by position, so their order must follow the declaration
    // of Target. Both are strings, and the compiler would not notice a swap.
    return Target{r.required<QString>(u"machine"), r.required<QString>(u"cli")};
}

// SpanRecord

ConnectionTrace::SpanRecord::SpanRecord(QString name, double ms, std::optional<qint64> bytes, bool ok,
                                        std::optional<QString> error)
    : name(std::move(name))
    , ms(ms)
    , bytes(bytes)
    , ok(ok)
    , error(std::move(error))
{
}

// Converts the enumeration to its text and delegates, so spans built either way compare equal when
// their values do.
ConnectionTrace::SpanRecord::SpanRecord(ConnectionTraceContract::Span span, double ms, std::optional<qint64> bytes,
                                        bool ok, std::optional<QString> error)
    : SpanRecord(ConnectionTraceContract::toString(span), ms, bytes, ok, std::move(error))
{
}

QJsonObject ConnectionTrace::SpanRecord::toJson() const
{
    QJsonObject o{{QStringLiteral("name"), name}, {QStringLiteral("ms"), ms}, {QStringLiteral("ok"), ok}};
    // Tests whether a count is present, not its value: a span of 0 bytes still writes "bytes": 0.
    if (bytes) o.insert(QStringLiteral("bytes"), *bytes);
    if (error) o.insert(QStringLiteral("error"), *error);
    return o;
}

ConnectionTrace::SpanRecord ConnectionTrace::SpanRecord::fromJson(const QJsonValue& json, const QString& path)
{
    const json::ObjectReader r(json, path);
    SpanRecord span;
    span.name = r.required<QString>(u"name");
    span.ms = r.required<double>(u"ms");
    // Absent bytes stay an empty optional, which keeps "not measured" apart from 0 after a round
    // trip.
    span.bytes = r.optional<qint64>(u"bytes");
    span.ok = r.required<bool>(u"ok");
    span.error = r.optional<QString>(u"error");
    return span;
}

// Trace

QString ConnectionTrace::makeTraceId()
{
    QString id;
    id.reserve(16);
    // The operating system's generator, which needs no seeding.
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < 8; ++i) {
        // The bound is exclusive, so the values are 0 to 255.
        const quint32 byte = random->bounded(256u);
        // Two digits, base 16, padded with zero: 10 becomes "0a". Without the padding, bytes below
        // 16 would give one digit and the id would be shorter than 16 characters.
        id += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return id;
}

QJsonObject ConnectionTrace::toJson() const
{
    QJsonArray spanArray;
    // Appending in list order preserves the order of recording, which the array carries to the
    // reader.
    for (const SpanRecord& span : spans) spanArray.append(span.toJson());
    return QJsonObject{{QStringLiteral("traceId"), traceId},
                       {QStringLiteral("platform"), ConnectionTraceContract::toString(platform)},
                       {QStringLiteral("appVersion"), appVersion},
                       {QStringLiteral("network"), network.toJson()},
                       {QStringLiteral("kind"), ConnectionTraceContract::toString(kind)},
                       {QStringLiteral("target"), target.toJson()},
                       {QStringLiteral("startedAt"), startedAt},
                       {QStringLiteral("spans"), spanArray}};
}

// Fills a local trace field by field, so a failure on the way hands no half-read trace to the
// caller. The id and start time are accepted as any text; their form is not checked here.
ConnectionTrace ConnectionTrace::fromJson(const QJsonValue& json, const QString& path)
{
    const json::ObjectReader r(json, path);
    ConnectionTrace trace;
    trace.traceId = r.required<QString>(u"traceId");
    trace.platform = EnumNames::decode(r, u"platform", ConnectionTraceContract::platformFromString);
    trace.appVersion = r.required<QString>(u"appVersion");
    trace.network = r.required<Network>(u"network");
    trace.kind = EnumNames::decode(r, u"kind", ConnectionTraceContract::kindFromString);
    trace.target = r.required<Target>(u"target");
    trace.startedAt = r.required<QString>(u"startedAt");
    trace.spans = r.required<QList<SpanRecord>>(u"spans");
    return trace;
}

} // namespace tolvane
