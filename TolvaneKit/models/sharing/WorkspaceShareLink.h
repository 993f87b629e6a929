#pragma once
// The account-wide share links ("/api/home/sessions/share?all=1"): each link
// with its session's title and CLI, the list answer (absent or null "shares"
// is empty; one bad link fails the answer), the body of the two mutations
// ({"action": "revoke", "token"} and {"action": "revokeAll"} alone) and
// their answer (any JSON object).

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

struct WorkspaceShareLink {
    QString token;
    std::optional<QString> title;
    std::optional<QString> cli;
    QString status;
    std::optional<QString> expiresAt;

    const QString& id() const { return token; }
    bool isActive() const { return status == QLatin1String("active"); }
    QString url(const QUrl& webOrigin) const;
    /// An expiry with fractional seconds is not read as a date here.
    QString statusLabel() const;
    /// The title (or "Shared session" when absent or empty), " · ", the CLI
    /// (or "CLI" when absent; an empty one stays empty).
    QString heading() const;

    static WorkspaceShareLink fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const WorkspaceShareLink&) const = default;
};

struct WorkspaceShareLinksResponse {
    QList<WorkspaceShareLink> shares;
    static WorkspaceShareLinksResponse fromJson(const QJsonValue& value, const QString& path);
};

struct WorkspaceShareMutationRequest {
    QString action;
    std::optional<QString> token;

    static WorkspaceShareMutationRequest revoke(const QString& token);
    static WorkspaceShareMutationRequest revokeAll();
    QJsonObject toJson() const;
    QByteArray toJsonBytes() const;
    bool operator==(const WorkspaceShareMutationRequest&) const = default;
};

struct WorkspaceShareMutationReply {
    std::optional<bool> ok;
    static WorkspaceShareMutationReply fromJson(const QJsonValue& value, const QString& path);
};

} // namespace tolvane
