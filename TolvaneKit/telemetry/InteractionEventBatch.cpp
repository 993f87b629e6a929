/*
 * Encodes queued events as one upload body and decodes the server's answer; the byte functions are
 * thin layers over the JSON ones.
 */
#include "TolvaneKit/telemetry/InteractionEventBatch.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace tolvane {

QJsonObject InteractionEventBatch::toJson() const
{
    // An empty batch still gives an object with an empty "events" array.
    QJsonArray array;
    for (const InteractionEvent& event : events) array.append(event.toJson());
    return QJsonObject{{QStringLiteral("events"), array}};
}

QByteArray InteractionEventBatch::toBytes() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

InteractionEventReceipt InteractionEventReceipt::fromJson(const QJsonValue& json, const QString& path)
{
    const json::ObjectReader r(json, path);
    // Keep the order of the fields: swapped reads would compile and exchange the counts.
    return InteractionEventReceipt{r.required<qint64>(u"accepted"), r.required<qint64>(u"dropped")};
}

InteractionEventReceipt InteractionEventReceipt::fromBytes(const QByteArray& body)
{
    return fromJson(json::parse(body), QString());
}

} // namespace tolvane
