/*
 * Turns raw error text into one sentence for the owner. `refresh`, `clientSave` and `action` work
 * alike: `GoogleCallbackResult::extractErrorDetail` finds the detail, a lower-cased copy is
 * matched against known phrases, and the first matching rule returns. Whatever is passed on comes
 * from the detail in its original case. `redacted` stands apart: none of the three calls it, so a
 * caller that needs it must apply it separately.
 */
#include "TolvaneKit/models/connections/ConnectionErrorText.h"

#include "TolvaneKit/models/connections/GoogleCallbackResult.h"

#include <initializer_list>

namespace tolvane::ConnectionErrorText {

namespace {

// Matching is case-sensitive, so callers pass lowered text and the parts must be written in lower
// case.
bool errorTextContainsAny(const QString& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts)
        if (text.contains(QLatin1String(part))) return true;
    return false;
}

/// A sentence rather than a code: a space and no underscore.
bool errorTextIsSentence(const QString& detail)
{
    // "Bad request" counts as a sentence; "invalid_grant for user" does not, because of the
    // underscore.
    return detail.contains(QLatin1Char(' ')) && !detail.contains(QLatin1Char('_'));
}

QString errorTextWithStop(const QString& text)
{
    // Ends the server's text so that the appended step starts a new sentence; "Bad key" becomes
    // "Bad key." and "Bad key." stays.
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

bool errorTextVaultLocked(const QString& lowered)
{
    return errorTextContainsAny(lowered, {"vault_locked", "vault locked", "vault is locked"});
}

bool errorTextTimedOut(const QString& lowered)
{
    return errorTextContainsAny(lowered, {"timed out", "timeout"});
}

} // namespace

bool isClientOffline(const QString& lowered)
{
    // The bare word must be the whole text, so that "no offline access granted" is not taken for a
    // lost connection.
    return lowered == QLatin1String("offline") ||
           errorTextContainsAny(lowered, {"not connected to the internet", "internet connection appears to be offline",
                                          "network connection was lost"});
}

QString refresh(const std::optional<QString>& raw, std::optional<int>)
{
    const QString detail = GoogleCallbackResult::extractErrorDetail(raw);
    const QString lowered = detail.toLower();
    // The known conditions come before the sentence rule, because a text such as "The request
    // timed out" is a sentence too and would otherwise be passed on.
    if (isClientOffline(lowered)) return QStringLiteral("You appear to be offline. Reconnect to the internet, then tap Retry.");
    if (errorTextTimedOut(lowered))
        return QStringLiteral("Loading your Google connection status timed out. Check your connection, then tap Retry.");
    if (errorTextVaultLocked(lowered)) return QStringLiteral("Unlock the Tolvane vault in Settings, then tap Retry.");
    if (errorTextIsSentence(detail)) {
        // A detail that already names the next step is returned as it is, so the advice is not
        // given twice.
        if (errorTextContainsAny(lowered, {"tap retry", "try again"})) return detail;
        return errorTextWithStop(detail) + QStringLiteral(" Tap Retry to try again.");
    }
    // Reached by an empty detail as well as by codes and single words.
    return QStringLiteral("Could not load your Google connection status. Tap Retry to try again.");
}

QString clientSave(const std::optional<QString>& raw, std::optional<int> status)
{
    const QString detail = GoogleCallbackResult::extractErrorDetail(raw);
    const QString lowered = detail.toLower();
    // Here the vault is tested before the connection, unlike in `refresh` and `action`, so a text
    // naming both asks for the unlock.
    if (errorTextVaultLocked(lowered)) return QStringLiteral("Unlock the Tolvane vault in Settings, then tap Save client again.");
    if (isClientOffline(lowered))
        return QStringLiteral("You appear to be offline. Reconnect to the internet, then tap Save client again.");
    if (errorTextTimedOut(lowered))
        return QStringLiteral("Saving the Google OAuth client timed out. Check your connection, then tap Save client again.");
    const bool sentence = errorTextIsSentence(detail);
    const bool hasHint = errorTextContainsAny(lowered, {"save client", "try again"});
    // An absent status never equals 400, so then only the words decide. With status 400 even an
    // empty detail gets the client advice. "client_id is missing" matches by its words but has an
    // underscore, so it yields the fixed sentence below.
    if (status == 400 ||
        errorTextContainsAny(lowered, {"client_id", "clientid", "client_secret", "clientsecret", "invalid_client", "missing"})) {
        if (sentence) {
            if (hasHint) return detail;
            return errorTextWithStop(detail) +
                   QStringLiteral(" Check the Client ID and Client secret from Google Cloud Console, then tap Save client again.");
        }
        return QStringLiteral("Enter a valid Google OAuth Client ID and Client secret from Google Cloud Console, then tap "
                              "Save client again.");
    }
    // Sentences with no sign of a client problem are kept too, with a shorter hint.
    if (sentence) {
        if (hasHint) return detail;
        return errorTextWithStop(detail) + QStringLiteral(" Check the Client ID and Client secret, then tap Save client again.");
    }
    return QStringLiteral("Could not save the Google OAuth client. Check the Client ID and Client secret, then tap Save "
                          "client again.");
}

QString action(const std::optional<QString>& raw, std::optional<int>)
{
    const QString detail = GoogleCallbackResult::extractErrorDetail(raw);
    const QString lowered = detail.toLower();
    if (isClientOffline(lowered)) return QStringLiteral("You appear to be offline. Reconnect to the internet and try again.");
    if (errorTextTimedOut(lowered)) return QStringLiteral("The request timed out. Check your connection and try again.");
    if (errorTextVaultLocked(lowered)) return QStringLiteral("Unlock the Tolvane vault in Settings and try again.");
    if (errorTextIsSentence(detail)) {
        // "use disconnect" counts as a next step of its own, so "Try again." is not added to it.
        if (errorTextContainsAny(lowered, {"try again", "retry", "use disconnect"})) return detail;
        return errorTextWithStop(detail) + QStringLiteral(" Try again.");
    }
    return QStringLiteral("The Google connection action could not be completed. Try again.");
}

QString redacted(QString text, const QString& secret)
{
    // The guard matters because `QString::replace` with an empty search text would insert the
    // marker around every character. The match is exact and case-sensitive.
    if (!secret.isEmpty()) text.replace(secret, QStringLiteral("[REDACTED]"));
    return text;
}

} // namespace tolvane::ConnectionErrorText
