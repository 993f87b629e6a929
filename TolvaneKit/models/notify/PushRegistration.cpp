/*
 * Builds and serializes the records that register or withdraw a device token, and reads the
 * server's reply. make normalizes its inputs, while fromJson keeps the strings it is given
 * unchecked.
 */
#include "TolvaneKit/models/notify/PushRegistration.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

QString PushToken::hex(const QByteArray& token)
{
    // Hex digits are plain ASCII, so the Latin-1 conversion loses nothing: bytes 0A FF become
    // "0aff".
    return QString::fromLatin1(token.toHex());
}

QString PushEnvironment::current()
{
    return QStringLiteral("production");
}

PushRegistration PushRegistration::make(const QByteArray& deviceToken, bool isPad, bool isMac, const QString& env,
                                        const QString& bundleId)
{
    // isMac is tested first and wins when both flags are set.
    const QString platform = isMac ? QStringLiteral("macos") : isPad ? QStringLiteral("ipados") : QStringLiteral("ios");
    // The comparison is case-sensitive, so "Development" becomes "production".
    const QString environment = env == QLatin1String("development") ? env : QStringLiteral("production");
    // Values are matched to members by position. All four are strings, so reordering the struct
    // would still compile but mix them up; fromJson depends on the same order.
    return {PushToken::hex(deviceToken), platform, environment, bundleId};
}

QByteArray PushRegistration::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("deviceToken"), deviceToken).set(QStringLiteral("platform"), platform);
    w.set(QStringLiteral("env"), env).set(QStringLiteral("bundleId"), bundleId);
    return w.toOrderedBytes();
}

PushRegistration PushRegistration::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"deviceToken"), r.required<QString>(u"platform"), r.required<QString>(u"env"),
            r.required<QString>(u"bundleId")};
}

QByteArray PushUnregistration::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("deviceToken"), deviceToken);
    return w.toOrderedBytes();
}

PushRegisterReply PushRegisterReply::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<bool>(u"ok"), r.optional<qint64>(u"devices")};
}

} // namespace tolvane
