#pragma once
// One provider subscription of a machine that the service's own CLI can sign
// in to.

#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace tolvane {

struct SubscriptionProvider {
    QString id;
    QString label;
    bool signedIn = false;

    /// Strict: all three keys required.
    static SubscriptionProvider fromJson(const QJsonValue& value, const QString& path);
    /// All three keys.
    QJsonObject toJson() const;

    friend bool operator==(const SubscriptionProvider&, const SubscriptionProvider&) = default;
};

size_t qHash(const SubscriptionProvider& provider, size_t seed = 0);

} // namespace tolvane
