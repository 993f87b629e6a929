/*
 * Reads one machine's diagnostic from the outside in: the entry reads its listener and catalog,
 * and the listener its attempts. The kind of read decides what a bad member does: required fails,
 * optional accepts absence but not a wrong form, and tolerant turns an unreadable value into an
 * absent one. A failure deep inside therefore travels up and fails the whole entry.
 */
#include "TolvaneKit/models/machines/RemoteConnectionDiagnostic.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

QString RemoteConnectionDiagnostic::Attempt::id() const
{
    // Attempts that agree in these four fields share an id, whatever their outcome: "T1", "GET",
    // "/x" and 42 give "T1|GET|/x|42" for a success and a failure alike.
    return at + QLatin1Char('|') + method + QLatin1Char('|') + path + QLatin1Char('|') + QString::number(ms);
}

RemoteConnectionDiagnostic::Attempt RemoteConnectionDiagnostic::Attempt::fromJson(const QJsonValue& value,
                                                                                  const QString& keyPath)
{
    const json::ObjectReader r(value, keyPath);
    Attempt a;
    a.at = r.required<QString>(u"at");
    a.method = r.required<QString>(u"method");
    a.path = r.required<QString>(u"path");
    a.ok = r.required<bool>(u"ok");
    a.ms = r.required<qint64>(u"ms");
    a.status = r.tolerant<std::optional<qint64>>(u"status", std::nullopt);
    a.error = r.tolerant<std::optional<QString>>(u"error", std::nullopt);
    return a;
}

RemoteConnectionDiagnostic::Listener RemoteConnectionDiagnostic::Listener::fromJson(const QJsonValue& value,
                                                                                    const QString& path)
{
    const json::ObjectReader r(value, path);
    Listener l;
    // Absence is normal here, but a malformed attempt fails the listener and, through it, the
    // entry.
    l.lastAttempt = r.optional<Attempt>(u"lastAttempt");
    l.recentAttempts = r.required<QList<Attempt>>(u"recentAttempts");
    l.state = r.required<QString>(u"state");
    return l;
}

RemoteConnectionDiagnostic::Catalog RemoteConnectionDiagnostic::Catalog::fromJson(const QJsonValue& value,
                                                                                  const QString& path)
{
    const json::ObjectReader r(value, path);
    Catalog c;
    // An absent time or age says nothing about freshness; the verdict is "stale", which is taken
    // from the answer and not worked out from the age.
    c.observedAt = r.tolerant<std::optional<QString>>(u"observedAt", std::nullopt);
    c.ageMs = r.tolerant<std::optional<qint64>>(u"ageMs", std::nullopt);
    c.stale = r.required<bool>(u"stale");
    c.reconciling = r.required<QStringList>(u"reconciling");
    c.liveCount = r.required<qint64>(u"liveCount");
    c.resumableCount = r.required<qint64>(u"resumableCount");
    return c;
}

RemoteConnectionDiagnostic RemoteConnectionDiagnostic::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    RemoteConnectionDiagnostic d;
    d.machine = r.required<MachineID>(u"machine");
    d.label = r.required<QString>(u"label");
    d.listener = r.required<Listener>(u"listener");
    d.catalog = r.optional<Catalog>(u"catalog");
    return d;
}

} // namespace tolvane
