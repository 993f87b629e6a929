#pragma once
// Answer of "/api/home/tolvane-subscriptions/login/<id>": a running login.

#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SubscriptionLoginState {
    enum class State { waiting, signedIn, expired, error };

    State state = State::error;
    std::optional<QString> message;

    /// "state" missing, null or an unknown text gives error, a non-text
    /// fails; "message" missing or null is absent, a non-text fails.
    static SubscriptionLoginState fromJson(const QJsonValue& value, const QString& path = {});

    friend bool operator==(const SubscriptionLoginState&, const SubscriptionLoginState&) = default;
};

/// "waiting", "signed_in", "expired", "error".
QString toString(SubscriptionLoginState::State state);
std::optional<SubscriptionLoginState::State> subscriptionLoginStateFromString(const QString& raw);

} // namespace tolvane
