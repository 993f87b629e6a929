/*
 * Builds the upload body from a list of traces and reads it back. The size limit is applied in the
 * constructor that takes a list, while the JSON functions pass on whatever the batch holds.
 */
#include "TolvaneKit/diagnostics/ConnectionTraceBatch.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>

namespace tolvane {

QJsonObject ConnectionTraceBatch::DeliverTo::toJson() const
{
    return QJsonObject{{QStringLiteral("machine"), machine}, {QStringLiteral("cli"), cli}, {QStringLiteral("id"), id}};
}

ConnectionTraceBatch::DeliverTo ConnectionTraceBatch::DeliverTo::fromJson(const QJsonValue& json, const QString& path)
{
    const json::ObjectReader r(json, path);
    // Three strings matched by position, so the order must follow the fields of DeliverTo.
    return DeliverTo{r.required<QString>(u"machine"), r.required<QString>(u"cli"), r.required<QString>(u"id")};
}

ConnectionTraceBatch::ConnectionTraceBatch(QList<ConnectionTrace> traces, std::optional<DeliverTo> deliverTo)
    : traces(std::move(traces))
    , deliverTo(std::move(deliverTo))
{
    // `this->` is needed: the plain name means the parameter, which has already been moved from.
    // With 65 traces the surplus is 5 and the first five go; with 60 or fewer it is zero or
    // negative and nothing is removed.
    const qsizetype surplus = this->traces.size() - ConnectionTraceContract::maxTracesPerBatch;
    if (surplus > 0) this->traces.remove(0, surplus);
}

QJsonObject ConnectionTraceBatch::toJson() const
{
    QJsonArray array;
    for (const ConnectionTrace& trace : traces) array.append(trace.toJson());
    QJsonObject o{{QStringLiteral("traces"), array}};
    if (deliverTo) o.insert(QStringLiteral("deliverTo"), deliverTo->toJson());
    return o;
}

ConnectionTraceBatch ConnectionTraceBatch::fromJson(const QJsonValue& json, const QString& path)
{
    const json::ObjectReader r(json, path);
    // Default-constructed and then assigned, which bypasses the trimming constructor.
    ConnectionTraceBatch batch;
    batch.traces = r.required<QList<ConnectionTrace>>(u"traces");
    batch.deliverTo = r.optional<DeliverTo>(u"deliverTo");
    return batch;
}

} // namespace tolvane
