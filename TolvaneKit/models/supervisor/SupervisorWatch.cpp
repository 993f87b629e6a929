/*
 * Reads and writes session watches and decides when a watch has gone stale. Times stay as the text
 * received, and isStale parses checkedAt through date on each call. The polling interval belongs
 * to the watches response and not to the single watch, so isStale takes it as an argument. The two
 * request types at the end only write bodies, in the order of their set calls.
 */
#include "TolvaneKit/models/supervisor/SupervisorWatch.h"

#include "TolvaneKit/models/sessions/SessionTimeText.h"

#include <QtCore/QJsonArray>

#include <cmath>
#include <limits>

namespace tolvane {

std::optional<QDateTime> SupervisorWatch::date(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    const std::optional<double> seconds = SessionTimeText::isoDate(*text);
    // The bound keeps the conversion in range: 1e13 seconds are 1e16 milliseconds, well inside
    // qint64. Text that cannot be parsed gives no date, the same as missing text.
    if (!seconds || !std::isfinite(*seconds) || std::abs(*seconds) > 1e13) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(*seconds * 1000.0)), Qt::UTC);
}

qint64 SupervisorWatch::staleAfterSeconds(qint64 intervalSeconds)
{
    constexpr qint64 floor = 90;
    // Tripling would overflow above this point, so the result stops at the largest value.
    if (intervalSeconds > std::numeric_limits<qint64>::max() / 3) return std::numeric_limits<qint64>::max();
    // Three intervals, but at least 90 seconds: an interval of 20 gives 90, one of 60 gives 180.
    return std::max(floor, intervalSeconds * 3);
}

bool SupervisorWatch::isStale(const QDateTime& now, qint64 intervalSeconds) const
{
    if (!enabled) return false;
    const std::optional<QDateTime> checked = date(checkedAt);
    // An enabled watch with no readable check time counts as stale.
    if (!checked) return true;
    const qint64 elapsedMs = checked->msecsTo(now);
    const qint64 bound = staleAfterSeconds(intervalSeconds);
    // Such a bound cannot be expressed in milliseconds, so no elapsed time could exceed it.
    if (bound > std::numeric_limits<qint64>::max() / 1000) return false;
    // Strictly greater: with an interval of 60, 180000 ms is still fresh and 180001 is stale. A
    // check time ahead of now gives a negative elapsed time and is fresh too.
    return elapsedMs > bound * 1000;
}

SupervisorWatch SupervisorWatch::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SupervisorWatch w;
    w.session = r.required<SupervisorSession>(u"session");
    w.title = r.required<QString>(u"title");
    w.enabled = r.required<bool>(u"enabled");
    w.checkedAt = r.optional<QString>(u"checkedAt");
    w.changedAt = r.optional<QString>(u"changedAt");
    w.source = r.optional<QString>(u"source");
    w.tail = r.required<QString>(u"tail");
    w.error = r.optional<QString>(u"error");
    w.pausedAt = r.optional<QString>(u"pausedAt");
    return w;
}

QJsonObject SupervisorWatch::toJson() const
{
    QJsonObject o{{QStringLiteral("session"), session.toJson()},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("enabled"), enabled},
                  {QStringLiteral("tail"), tail}};
    // Absent texts are left out, which fromJson reads back as absent.
    if (checkedAt) o.insert(QStringLiteral("checkedAt"), *checkedAt);
    if (changedAt) o.insert(QStringLiteral("changedAt"), *changedAt);
    if (source) o.insert(QStringLiteral("source"), *source);
    if (error) o.insert(QStringLiteral("error"), *error);
    if (pausedAt) o.insert(QStringLiteral("pausedAt"), *pausedAt);
    return o;
}

SupervisorWatchesResponse SupervisorWatchesResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SupervisorWatchesResponse answer;
    answer.ok = r.required<bool>(u"ok");
    answer.watches = r.required<QList<SupervisorWatch>>(u"watches");
    answer.intervalSeconds = r.required<qint64>(u"intervalSeconds");
    return answer;
}

QJsonObject SupervisorWatchesResponse::toJson() const
{
    QJsonArray list;
    for (const SupervisorWatch& w : watches) list.append(w.toJson());
    return QJsonObject{{QStringLiteral("ok"), ok}, {QStringLiteral("watches"), list}, {QStringLiteral("intervalSeconds"), intervalSeconds}};
}

QByteArray SupervisorWatchRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    // enabled is written for both values, so false goes out explicitly and is not implied by a
    // missing key.
    w.set(QStringLiteral("session"), session.writer()).set(QStringLiteral("enabled"), enabled);
    return w.toOrderedBytes();
}

QByteArray SupervisorWatchRemoveRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("session"), session.writer()).set(QStringLiteral("remove"), remove);
    return w.toOrderedBytes();
}

} // namespace tolvane
