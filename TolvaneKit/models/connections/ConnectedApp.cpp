/*
 * Builds connection records from JSON and the display names for their services. Each `fromJson`
 * wraps its value in an `ObjectReader`, which gets the path along with the value, and picks per
 * key whether absence is an error, a default or an empty optional. Stamps bypass the typed reads
 * and go through `stamp`, because they may arrive as text or as a number.
 */
#include "TolvaneKit/models/connections/ConnectedApp.h"

#include "TolvaneKit/core/Json.h"

#include <cmath>
#include <limits>

namespace tolvane {

ConnectedApp ConnectedApp::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ConnectedApp app;
    app.id = r.required<QString>(u"id");
    app.provider = r.value<QString>(u"provider", QStringLiteral("google"));
    app.account = r.value<QString>(u"account", QString());
    app.scopes = r.value<QStringList>(u"scopes", QStringList());
    app.enabled = r.value<bool>(u"enabled", true);
    // Read raw: a typed read would fail the whole record on a number, while `stamp` accepts it.
    app.createdAt = stamp(r.raw(u"createdAt"));
    app.lastRefreshAt = stamp(r.raw(u"lastRefreshAt"));
    app.lastError = r.optional<QString>(u"lastError");
    app.apps = r.value<QStringList>(u"apps", QStringList());
    return app;
}

std::optional<QString> ConnectedApp::stamp(const QJsonValue& value)
{
    if (value.isString()) return value.toString();
    if (!value.isDouble()) return std::nullopt;
    // Truncation goes towards zero, so 12.9 gives "12" and -0.5 gives "0".
    const double number = std::trunc(value.toDouble());
    // A number outside the 64-bit range (or not finite) gives no stamp.
    if (!std::isfinite(number) || number < -9223372036854775808.0 || number >= 9223372036854775808.0)
        return std::nullopt;
    // The range test keeps this cast defined. Its upper bound excludes 2^63 itself, which is one
    // more than the largest qint64.
    return QString::number(static_cast<qint64>(number));
}

QString ConnectedApp::appName(const QString& key)
{
    // The lowered copy serves only the comparison; other keys keep the case of their remaining
    // letters, so "myDocs" gives "MyDocs".
    const QString lowered = key.toLower();
    if (lowered == QLatin1String("gmail")) return QStringLiteral("Gmail");
    if (lowered == QLatin1String("drive")) return QStringLiteral("Drive");
    if (lowered == QLatin1String("calendar")) return QStringLiteral("Calendar");
    if (key.isEmpty()) return QString();
    return key.left(1).toUpper() + key.mid(1);
}

QString ConnectedApp::summary(const QStringList& keys)
{
    QStringList names;
    names.reserve(keys.size());
    // An empty key still takes a place, so "gmail" followed by "" gives "Gmail · " with nothing
    // after the separator.
    for (const QString& key : keys) names.append(appName(key));
    return names.join(QStringLiteral(" \u00B7 "));
}

ConnectedAppReply ConnectedAppReply::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ConnectedAppReply reply;
    // Only "ok" must be present; an answer without "error" and "connection" is still read.
    reply.ok = r.required<bool>(u"ok");
    reply.error = r.optional<QString>(u"error");
    reply.connection = r.optional<ConnectedApp>(u"connection");
    return reply;
}

ConnectionCheck ConnectionCheck::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ConnectionCheck check;
    check.app = r.required<QString>(u"app");
    check.ok = r.required<bool>(u"ok");
    check.detail = r.optional<QString>(u"detail");
    return check;
}

ConnectionTestReply ConnectionTestReply::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ConnectionTestReply reply;
    reply.ok = r.required<bool>(u"ok");
    reply.error = r.optional<QString>(u"error");
    reply.checks = r.optional<QList<ConnectionCheck>>(u"checks");
    return reply;
}

} // namespace tolvane
