/*
 * Turns a session event's code and text into the prompt shown to the owner, and works out the name
 * of the CLI to show with it. The path is chosen by the event code in `of`. Both codes start from
 * `firstAddress`, but only a sign-in link must also pass `acceptSignInLink`; a callback address is
 * taken as found, and callback text without an address becomes the instruction itself.
 */
#include "TolvaneKit/models/signin/ProviderSignInPrompt.h"

#include <QtCore/QRegularExpression>

namespace tolvane {

std::optional<QUrl> ProviderSignInPrompt::firstAddress(const QString& text)
{
    static const QRegularExpression address(QStringLiteral("https?://[^\\s<>\"'`]+"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = address.match(text);
    if (!match.hasMatch()) return std::nullopt;
    // The trimming repeats, so an address followed by ")." loses both characters before the strict
    // parse.
    QString found = match.captured(0);
    // Sentence punctuation after an address is not part of it.
    while (!found.isEmpty() && QStringLiteral(".,;:)]}").contains(found.back())) found.chop(1);
    const QUrl url(found, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    return url;
}

std::optional<QUrl> ProviderSignInPrompt::acceptSignInLink(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty()) return std::nullopt;
    // `port()` is -1 only when the text writes no port, so an explicit 443 is refused too.
    if (!url.userName().isEmpty() || !url.password().isEmpty() || url.port() != -1 || url.hasFragment())
        return std::nullopt;
    return url;
}

std::optional<ProviderSignInPrompt> ProviderSignInPrompt::of(const SessionConversationEvent& event)
{
    if (!event.code) return std::nullopt;
    const QString content = event.content.value_or(QString());
    if (*event.code == signInCode) {
        // Only the first address counts: if it is plain http, the event gives no prompt even when
        // an https one follows.
        const std::optional<QUrl> found = firstAddress(content);
        if (!found) return std::nullopt;
        const std::optional<QUrl> accepted = acceptSignInLink(found->toString(QUrl::FullyEncoded));
        if (!accepted) return std::nullopt;
        return ProviderSignInPrompt{Kind::signInLink, accepted->toString(QUrl::FullyEncoded)};
    }
    if (*event.code == callbackCode) {
        if (const std::optional<QUrl> found = firstAddress(content))
            return ProviderSignInPrompt{Kind::callbackAddress, found->toString(QUrl::FullyEncoded)};
        // Blank text gives no prompt, but text that passes is kept untrimmed.
        if (content.trimmed().isEmpty()) return std::nullopt;
        return ProviderSignInPrompt{Kind::callbackInstruction, content};
    }
    return std::nullopt;
}

QString ProviderSignInPrompt::cliDisplayName(const QString& cliKey, const std::optional<QString>& catalogLabel)
{
    if (catalogLabel && !catalogLabel->isEmpty()) return *catalogLabel;
    if (cliKey == QLatin1String("tolvane")) return QStringLiteral("Tolvane CLI");
    QString out = cliKey;
    bool wordStart = true;
    for (QChar& c : out) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            wordStart = true;
            continue;
        }
        // The rest of a word is lowered, and a hyphen starts no new word: "my-tool CLI" becomes
        // "My-tool Cli".
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return out;
}

} // namespace tolvane
