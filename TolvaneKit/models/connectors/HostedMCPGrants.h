#pragma once
// Grants that outside apps hold on the owner's hosted MCP endpoint
// ("/api/home/mcp/grants"), each with an optional control lease that lets the
// app start, resume and hand off sessions on its own, and the answers of the
// grants routes.
//
// Reading is strict: every key not marked optional must be present with the
// right type, and an optional key present with the wrong type fails too; one
// element that fails fails the whole list and answer. Keys are exact; a JSON
// null is a missing key.

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace tolvane {

struct HostedMCPGrant {
    struct ControlLease {
        std::optional<QString> id;
        std::optional<QString> mode;
        std::optional<QString> enabledAt;
        std::optional<QString> expiresAt;
        std::optional<QString> revokedAt;

        static ControlLease fromJson(const QJsonValue& value, const QString& path);
        QJsonObject toJson() const;
        bool operator==(const ControlLease&) const = default;
    };

    QString id;
    QString clientId;
    QString label;
    QStringList scopes;
    std::optional<ControlLease> controlLease;

    static HostedMCPGrant fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const HostedMCPGrant&) const = default;

    /// `scopes` holds "tolvane.sessions.mutate" exactly.
    bool hasMutationScope() const;
    /// Whether the app may control sessions on its own at `now`: a lease,
    /// not revoked, and "until-revoked" or no "expiresAt" or an "expiresAt"
    /// (seconds, no fraction, "Z" or "+hh:mm") strictly after `now`.
    bool automaticControlEnabled(const QDateTime& now) const;
    bool automaticControlEnabled() const { return automaticControlEnabled(QDateTime::currentDateTimeUtc()); }

    /// An internet date-time with whole seconds and a zone ("Z" or an
    /// offset "+02:00"); none for anything else (fractions included).
    static std::optional<QDateTime> parseLeaseTime(const QString& text);
};

struct HostedMCPGrantsResponse {
    bool ok = false;
    QList<HostedMCPGrant> grants;
    QString endpoint;

    static HostedMCPGrantsResponse fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const HostedMCPGrantsResponse&) const = default;
};

struct HostedMCPGrantControlResponse {
    bool ok = false;
    HostedMCPGrant grant;
    QString message;

    static HostedMCPGrantControlResponse fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const HostedMCPGrantControlResponse&) const = default;
};

struct HostedMCPGrantRevokeResponse {
    bool ok = false;
    HostedMCPGrant grant;

    static HostedMCPGrantRevokeResponse fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const HostedMCPGrantRevokeResponse&) const = default;
};

namespace HostedMCPGrantBodies {
/// {"id", "enabled", "password"}, in this order, all three always.
QByteArray control(const QString& id, bool enabled, const QString& password);
/// {"id"}.
QByteArray revoke(const QString& id);
} // namespace HostedMCPGrantBodies

} // namespace tolvane
