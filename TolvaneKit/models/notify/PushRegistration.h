#pragma once
// Remote push registration records: the device token the platform's push
// service gave, written as lower-case hex, with the platform, the push
// environment and the bundle id ("/api/home/push/apns/register"), the
// withdrawal of a token ("/api/home/push/apns/unregister") and the server's
// answer. This desktop has no push service of its own: it never registers.

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

namespace PushToken {
/// Two lower-case hex digits per byte, in order, no separator.
QString hex(const QByteArray& token);
} // namespace PushToken

namespace PushEnvironment {
/// The push environment of the running application. No provisioning profile
/// exists on this desktop: always "production".
QString current();
} // namespace PushEnvironment

struct PushRegistration {
    QString deviceToken;
    QString platform;
    QString env;
    QString bundleId;

    /// "macos" when `isMac`, else "ipados" when `isPad`, else "ios"; `env`
    /// "development" only when exactly that, else "production".
    static PushRegistration make(const QByteArray& deviceToken, bool isPad, bool isMac, const QString& env, const QString& bundleId);
    /// Keys "deviceToken", "platform", "env", "bundleId", all written.
    QByteArray toJsonBytes() const;
    /// All four keys required.
    static PushRegistration fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const PushRegistration&) const = default;
};

struct PushUnregistration {
    QString deviceToken;
    QByteArray toJsonBytes() const;
};

struct PushRegisterReply {
    bool ok = false;
    std::optional<qint64> devices;
    /// "ok" required; "devices" optional.
    static PushRegisterReply fromJson(const QJsonValue& value, const QString& path = {});
};

} // namespace tolvane
