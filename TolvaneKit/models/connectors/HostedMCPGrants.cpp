/*
 * Reads and writes the grants and decides whether one allows automatic control at a given moment.
 * The answers of the routes read their grants through HostedMCPGrant::fromJson, which in turn
 * reads the lease. Lease times stay as text until automaticControlEnabled passes the expiry to
 * parseLeaseTime. The request bodies are built separately at the end.
 */
#include "TolvaneKit/models/connectors/HostedMCPGrants.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/connectors/MCPAppConnections.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>

namespace tolvane {

HostedMCPGrant::ControlLease HostedMCPGrant::ControlLease::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ControlLease lease;
    // The times are kept as the server wrote them, so a malformed date does not fail the reading.
    // It matters only when the expiry is tested.
    lease.id = r.optional<QString>(u"id");
    lease.mode = r.optional<QString>(u"mode");
    lease.enabledAt = r.optional<QString>(u"enabledAt");
    lease.expiresAt = r.optional<QString>(u"expiresAt");
    lease.revokedAt = r.optional<QString>(u"revokedAt");
    return lease;
}

QJsonObject HostedMCPGrant::ControlLease::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("id"), id);
    w.setOptional(QStringLiteral("mode"), mode);
    w.setOptional(QStringLiteral("enabledAt"), enabledAt);
    w.setOptional(QStringLiteral("expiresAt"), expiresAt);
    w.setOptional(QStringLiteral("revokedAt"), revokedAt);
    return w.toObject();
}

HostedMCPGrant HostedMCPGrant::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    HostedMCPGrant grant;
    grant.id = r.required<QString>(u"id");
    grant.clientId = r.required<QString>(u"clientId");
    grant.label = r.required<QString>(u"label");
    grant.scopes = r.required<QStringList>(u"scopes");
    grant.controlLease = r.optional<ControlLease>(u"controlLease");
    return grant;
}

QJsonObject HostedMCPGrant::toJson() const
{
    QJsonArray scopeList;
    for (const QString& s : scopes) scopeList.append(s);
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("clientId"), clientId},
                  {QStringLiteral("label"), label},
                  {QStringLiteral("scopes"), scopeList}};
    if (controlLease) o.insert(QStringLiteral("controlLease"), controlLease->toJson());
    return o;
}

bool HostedMCPGrant::hasMutationScope() const
{
    // Compares whole scope texts with the constant that MCPAppScopes::all also offers, so the
    // check and the offered scope cannot drift apart.
    return scopes.contains(QLatin1String(MCPAppScopes::mutate));
}

std::optional<QDateTime> HostedMCPGrant::parseLeaseTime(const QString& text)
{
    // Compiled once and reused. Groups 1 to 6 are the date and time, group 7 is the whole zone,
    // and groups 8 to 10 are the sign, hours and minutes, filled only for an offset.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(Z|([+-])(\d{2}):(\d{2}))$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    // The pattern checks digits and not ranges, so "2024-02-30" or an hour of 24 matches it and is
    // refused here. A leap second written as 60 is refused too.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    int offsetSeconds = 0;
    if (m.captured(7) != QLatin1String("Z")) {
        const int offsetHours = m.captured(9).toInt();
        const int offsetMinutes = m.captured(10).toInt();
        if (offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
        // The sign covers hours and minutes together: "-05:30" gives -(18000 + 1800) = -19800.
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (m.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    // The clock reading is first taken as UTC, and the offset is then subtracted.
    // "2024-06-01T12:00:00+02:00" has an offset of 7200 seconds and so becomes 10:00:00 UTC.
    const QDateTime local(date, QTime(hour, minute, second), Qt::UTC);
    return local.addSecs(-offsetSeconds);
}

bool HostedMCPGrant::automaticControlEnabled(const QDateTime& now) const
{
    if (!controlLease) return false;
    // Revocation is tested before the mode and the expiry, so it ends even an "until-revoked"
    // lease. Its mere presence counts, and the text is not read as a time.
    if (controlLease->revokedAt) return false;
    // This mode ignores "expiresAt", even one that has passed.
    if (controlLease->mode == QLatin1String("until-revoked")) return true;
    if (!controlLease->expiresAt) return true;
    const std::optional<QDateTime> expires = parseLeaseTime(*controlLease->expiresAt);
    // An expiry that cannot be read gives no control, unlike a missing one, which means no end.
    if (!expires) return false;
    // A lease that expires exactly at now is already over.
    return *expires > now;
}

HostedMCPGrantsResponse HostedMCPGrantsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    HostedMCPGrantsResponse answer;
    answer.ok = r.required<bool>(u"ok");
    answer.grants = r.required<QList<HostedMCPGrant>>(u"grants");
    answer.endpoint = r.required<QString>(u"endpoint");
    return answer;
}

HostedMCPGrantControlResponse HostedMCPGrantControlResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    HostedMCPGrantControlResponse answer;
    answer.ok = r.required<bool>(u"ok");
    answer.grant = r.required<HostedMCPGrant>(u"grant");
    answer.message = r.required<QString>(u"message");
    return answer;
}

HostedMCPGrantRevokeResponse HostedMCPGrantRevokeResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    HostedMCPGrantRevokeResponse answer;
    answer.ok = r.required<bool>(u"ok");
    answer.grant = r.required<HostedMCPGrant>(u"grant");
    return answer;
}

namespace HostedMCPGrantBodies {

QByteArray control(const QString& id, bool enabled, const QString& password)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("id"), id).set(QStringLiteral("enabled"), enabled).set(QStringLiteral("password"), password);
    // The ordered bytes keep the keys in the order in which they were set, whereas a QJsonObject
    // would sort them by name.
    return w.toOrderedBytes();
}

QByteArray revoke(const QString& id)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("id"), id);
    return w.toOrderedBytes();
}

} // namespace HostedMCPGrantBodies

} // namespace tolvane
