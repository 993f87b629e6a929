#pragma once
// One outside account the owner connected to the home server (a Google
// account, for now), the answers to switching it and testing it, and the
// display names of its services ("gmail" -> "Gmail", joined " · ").
//
// Reading rules: "id" is required; the other keys default when absent or
// null; a present value of the wrong type fails the record (and the list or
// answer holding it), except the two stamps, which read a text unchanged, a
// number as its whole part in decimal digits, and anything else as none.

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct ConnectedApp {
    QString id;
    QString provider = QStringLiteral("google");
    QString account;
    QStringList scopes;
    bool enabled = true;
    std::optional<QString> createdAt;
    std::optional<QString> lastRefreshAt;
    std::optional<QString> lastError;
    QStringList apps;

    static ConnectedApp fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const ConnectedApp&) const = default;

    /// "Gmail", "Drive", "Calendar" for those keys in any letter case; any
    /// other key with its first character in upper case; "" for "".
    static QString appName(const QString& key);
    /// Each key's `appName`, in order and with repeats, joined " · ".
    static QString summary(const QStringList& keys);
    QString summary() const { return summary(apps); }

    /// The stamp rule of "createdAt" and "lastRefreshAt" (never fails).
    static std::optional<QString> stamp(const QJsonValue& value);
};

/// The answer to switching one connected app on or off.
struct ConnectedAppReply {
    bool ok = false;
    std::optional<QString> error;
    std::optional<ConnectedApp> connection;

    static ConnectedAppReply fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const ConnectedAppReply&) const = default;
};

/// One service's result in a connection test.
struct ConnectionCheck {
    QString app;
    bool ok = false;
    std::optional<QString> detail;

    static ConnectionCheck fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const ConnectionCheck&) const = default;
};

/// The answer to testing a connected app; absent checks differ from none.
struct ConnectionTestReply {
    bool ok = false;
    std::optional<QString> error;
    std::optional<QList<ConnectionCheck>> checks;

    static ConnectionTestReply fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const ConnectionTestReply&) const = default;
};

} // namespace tolvane
