/*
 * Translates the login state between text and enum while reading the answer. The words stand only
 * in toString(), and the parser searches by comparing with them, so both directions agree.
 */
#include "TolvaneKit/models/cli/SubscriptionLoginState.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

QString toString(SubscriptionLoginState::State state)
{
    switch (state) {
    case SubscriptionLoginState::State::waiting: return QStringLiteral("waiting");
    case SubscriptionLoginState::State::signedIn: return QStringLiteral("signed_in");
    case SubscriptionLoginState::State::expired: return QStringLiteral("expired");
    case SubscriptionLoginState::State::error: return QStringLiteral("error");
    }
    return {};
}

std::optional<SubscriptionLoginState::State> subscriptionLoginStateFromString(const QString& raw)
{
    using State = SubscriptionLoginState::State;
    // This list is kept by hand: a state added to the enum but not here would be read by
    // fromJson() as error.
    for (State state : {State::waiting, State::signedIn, State::expired, State::error})
        if (toString(state) == raw) return state;
    return std::nullopt;
}

SubscriptionLoginState SubscriptionLoginState::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SubscriptionLoginState login;
    // Without a text the member keeps its initial State::error; an unlisted text such as "done"
    // ends in the same state through value_or.
    if (const std::optional<QString> raw = r.optional<QString>(u"state"))
        login.state = subscriptionLoginStateFromString(*raw).value_or(State::error);
    login.message = r.optional<QString>(u"message");
    return login;
}

} // namespace tolvane
