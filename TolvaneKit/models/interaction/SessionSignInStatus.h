#pragma once
// The sign-in state of one session's CLI as the home server reports it on
// "/api/home/auth/status": a state word, a label and a detail for the owner,
// the addresses involved and an optional callback prompt; and its readings
// (does it need the owner, which callback address is usable, which checked
// sign-in link the detail text holds). Read only; keys not listed are
// ignored, null counts as absent, a missing "state", "label" or "detail" (or
// "prompt" in a present "callbackPrompt") fails the record.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/interaction/AuthHubOAuthURLValidator.h"

#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace tolvane {

struct SessionCallbackPrompt {
    std::optional<bool> isRequired;   // "required"
    QString prompt;
    std::optional<QString> input;
    std::optional<QString> instruction;

    static SessionCallbackPrompt fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const SessionCallbackPrompt&) const = default;
};

struct SessionSignInStatus {
    /// A CLI kind's own provider sign-in hosts (its catalogue "oauthHosts").
    using KindHosts = std::function<QStringList(const QString& cli)>;

    std::optional<QString> machine;
    std::optional<QString> cli;
    std::optional<QString> id;
    QString state;
    QString label;
    QString detail;
    std::optional<QString> signInUrl;
    std::optional<QString> callbackUrl;
    std::optional<QString> redirectUri;
    std::optional<SessionCallbackPrompt> callbackPrompt;

    /// Machine, CLI and id all present and equal to `target`'s.
    bool matches(const SessionConversationTarget& target) const;
    bool needsAttention(const KindHosts& kindHosts = {},
                        const AuthHubOAuthURLValidator::Hosts& hosts = AuthHubOAuthURLValidator::builtInHosts()) const;
    /// The first of `callbackUrl`, `redirectUri` that is an http(s) address
    /// with a host and no user, password or fragment.
    std::optional<QString> callbackURL() const;
    /// The first http(s) link of `detail` that passes the link check for the
    /// record's CLI (or "claude" when it names none).
    std::optional<QString> recoveryURLFromDetail(
        const KindHosts& kindHosts = {},
        const AuthHubOAuthURLValidator::Hosts& hosts = AuthHubOAuthURLValidator::builtInHosts()) const;
    /// `signInUrl`, else `callbackURL()`, else `recoveryURLFromDetail()`.
    std::optional<QString> recoveryURL(const KindHosts& kindHosts = {},
                                       const AuthHubOAuthURLValidator::Hosts& hosts =
                                           AuthHubOAuthURLValidator::builtInHosts()) const;

    /// The web addresses of free text, in order of appearance.
    static QStringList linksIn(const QString& text);

    static SessionSignInStatus fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const SessionSignInStatus&) const = default;
};

} // namespace tolvane
