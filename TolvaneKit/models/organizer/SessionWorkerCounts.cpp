#include "TolvaneKit/models/organizer/SessionWorkerCounts.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

#include <algorithm>
#include <limits>

namespace tolvane {

namespace {
std::optional<qint64> wholeNumber(const json::ObjectReader& r, QStringView key)
{
    return r.tolerant<std::optional<qint64>>(key, std::nullopt);
}
} // namespace

SessionWorkerCounts SessionWorkerCounts::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    const std::optional<qint64> total = wholeNumber(r, u"total");
    if (!total)
        json::fail(r.pathOf(u"total"),
                   QStringLiteral("Worker counts need a total; the annotation is dropped, not read as 0."));
    SessionWorkerCounts c;
    c.total = *total;
    if (const auto live = wholeNumber(r, u"live")) c.live = *live;
    else if (const auto working = wholeNumber(r, u"working")) c.live = *working;
    c.finished = wholeNumber(r, u"finished").value_or(0);
    c.idle = wholeNumber(r, u"idle");
    return c;
}

QJsonObject SessionWorkerCounts::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("total"), total);
    w.set(QStringLiteral("live"), live);
    w.set(QStringLiteral("finished"), finished);
    w.setOptional(QStringLiteral("idle"), idle);
    return w.toObject();
}

QString SessionWorkerCounts::shortLabel() const
{
    qint64 idleCount = 0;
    if (idle) {
        idleCount = *idle;
    } else {
        // Overflow-safe: huge counts from the server must not wrap.
        const long double difference = static_cast<long double>(total) - static_cast<long double>(finished)
                                       - static_cast<long double>(live);
        const qint64 rest = difference < 1 ? 0
                            : difference > static_cast<long double>(std::numeric_limits<qint64>::max() / 2)
                                ? std::numeric_limits<qint64>::max() / 2
                                : static_cast<qint64>(difference);
        idleCount = rest < 1 ? 0 : rest;
    }
    if (idleCount > 0 && live < total)
        return QStringLiteral("%1 working \u00B7 %2 idle").arg(live).arg(idleCount);
    return QStringLiteral("%1 worker%2").arg(total).arg(total == 1 ? QString() : QStringLiteral("s"));
}

size_t qHash(const SessionWorkerCounts& c, size_t seed)
{
    return ValueHash::combine(seed, c.total, c.live, c.finished, c.idle);
}

} // namespace tolvane
