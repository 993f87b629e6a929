#pragma once
// Answer of POST "/api/home/tolvane-subscriptions/login": a device-code login
// the server has started. Holds the user's code: never log or print it.

#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

struct SubscriptionLoginStart {
    QString loginId;
    QString userCode;
    QString verificationUri;
    std::optional<QString> expiresAt;

    /// Strict: "loginId", "userCode", "verificationUri" required; "expiresAt"
    /// missing or null is absent, another type fails.
    static SubscriptionLoginStart fromJson(const QJsonValue& value, const QString& path = {});

    /// `verificationUri` when it parses with the scheme "https" (no host check).
    std::optional<QUrl> verificationURL() const;

    friend bool operator==(const SubscriptionLoginStart&, const SubscriptionLoginStart&) = default;
};

} // namespace tolvane
