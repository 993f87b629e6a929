#pragma once
// Answer of "/api/home/tolvane-subscriptions/status?machine=<key>".

#include "TolvaneKit/models/cli/SubscriptionProvider.h"

#include <QtCore/QList>

namespace tolvane {

struct SubscriptionStatus {
    QString machine;
    QList<SubscriptionProvider> providers;

    /// Strict: both keys required; one bad provider fails the status.
    static SubscriptionStatus fromJson(const QJsonValue& value, const QString& path = {});

    friend bool operator==(const SubscriptionStatus&, const SubscriptionStatus&) = default;
};

} // namespace tolvane
