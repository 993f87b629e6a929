#pragma once
// What a transcript event asks of the owner to finish a provider sign-in of
// the session's CLI: open or copy a sign-in link (event code
// "provider_sign_in"), or hand a callback address back to the waiting CLI
// (event code "provider_callback"; with no address in the text, the text is
// the flow's own instruction).
//
// A sign-in link is accepted only as an https address with a host and
// without user, password, port or fragment; anything else shows no actions.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

struct ProviderSignInPrompt {
    enum class Kind { signInLink, callbackAddress, callbackInstruction };
    Kind kind = Kind::signInLink;
    /// The link or address (absolute form), or the instruction text.
    QString text;

    bool operator==(const ProviderSignInPrompt&) const = default;

    static inline const QString signInCode = QStringLiteral("provider_sign_in");
    static inline const QString callbackCode = QStringLiteral("provider_callback");

    /// The prompt an event carries, or none.
    static std::optional<ProviderSignInPrompt> of(const SessionConversationEvent& event);
    /// The accepted sign-in address, or none.
    static std::optional<QUrl> acceptSignInLink(const QString& text);
    /// The first http or https address in a text, or none.
    static std::optional<QUrl> firstAddress(const QString& text);
    /// How the open button names the CLI: the catalogue's label when there is
    /// one, "Tolvane CLI" for "tolvane", else the key with every word
    /// (split at spaces, tabs and line ends) capitalised.
    static QString cliDisplayName(const QString& cliKey, const std::optional<QString>& catalogLabel);
};

} // namespace tolvane
