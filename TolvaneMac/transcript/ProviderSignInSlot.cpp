/*
 * Turns a conversation event into the widget for its sign-in prompt, with the prompt's kind
 * choosing the widget. The context is optional: without it the widgets get a null opener and
 * clipboard and no client.
 */
#include "TolvaneMac/transcript/ProviderSignInSlot.h"

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/signin/ProviderSignInPrompt.h"
#include "TolvaneKit/views/signin/ProviderCallbackActions.h"
#include "TolvaneKit/views/signin/ProviderSignInActions.h"
#include "TolvaneMac/transcript/ChatContext.h"

namespace tolvane {

QWidget* ProviderSignInSlot::make(const SessionConversationEvent& event, const SessionConversationTarget& target,
                                  const ChatContext* context, QWidget* parent)
{
    const std::optional<ProviderSignInPrompt> prompt = ProviderSignInPrompt::of(event);
    if (!prompt) return nullptr;
    URLOpener* opener = context ? context->urlOpener : nullptr;
    Clipboard* clipboard = context ? context->clipboard : nullptr;
    switch (prompt->kind) {
    case ProviderSignInPrompt::Kind::signInLink: {
        const CLIKind cli(target.cli);
        std::optional<QString> label;
        // The label stays empty when the CLI has no profile.
        if (const auto profile = cli.profile()) label = cli.displayName();
        // Strict parsing makes a malformed address an invalid QUrl instead of silently repairing
        // it.
        return new ProviderSignInActions(QUrl(prompt->text, QUrl::StrictMode), target.cli, label, opener, clipboard, parent);
    }
    case ProviderSignInPrompt::Kind::callbackAddress:
        return new ProviderCallbackActions(prompt->text, context ? context->client : std::nullopt, target, clipboard, parent);
    case ProviderSignInPrompt::Kind::callbackInstruction:
        return ProviderCallbackActions::instruction(prompt->text, clipboard, parent);
    }
    // A kind without a case above yields no widget.
    return nullptr;
}

} // namespace tolvane
