#pragma once
// One public read-only link of a session as the share route lists it, the
// four expiry choices of a new link, and the answers of the per-session
// calls: the list {"shares": [...]} (absent or null is empty; one bad link
// fails the answer) and the create answer {"url"}.

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

struct ShareLink {
    QString token;
    /// "active", "revoked", "expired"; any other word is kept as sent.
    QString status;
    std::optional<QString> createdAt;
    std::optional<QString> expiresAt;

    const QString& id() const { return token; }
    /// Exactly "active".
    bool isActive() const { return status == QLatin1String("active"); }
    /// `webOrigin` + "/s/" + the escaped token.
    QString url(const QUrl& webOrigin) const;
    /// The expiry must carry fractional seconds to be shown as a date.
    QString statusLabel() const;

    /// "token" and "status" required texts; the two times optional texts.
    static ShareLink fromJson(const QJsonValue& value, const QString& path);
    bool operator==(const ShareLink&) const = default;
};

enum class ShareLinkExpiry { day, week, month, never };

namespace ShareLinkExpiries {
/// In the order the picker lists them.
QList<ShareLinkExpiry> allCases();
/// "24h", "7d", "30d", "never".
QString rawValue(ShareLinkExpiry expiry);
/// "24 hours", "7 days", "30 days", "Never".
QString label(ShareLinkExpiry expiry);
/// None for any text but the four raw values.
std::optional<ShareLinkExpiry> fromRawValue(const QString& raw);
} // namespace ShareLinkExpiries

struct ShareLinkList {
    QList<ShareLink> shares;
    static ShareLinkList fromJson(const QJsonValue& value, const QString& path);
};

struct ShareLinkCreated {
    QString url;
    static ShareLinkCreated fromJson(const QJsonValue& value, const QString& path);
};

/// Any JSON object: the revoke answer's content is not consulted.
struct ShareLinkRevoked {
    static ShareLinkRevoked fromJson(const QJsonValue& value, const QString& path);
};

} // namespace tolvane
