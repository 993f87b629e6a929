/*
 * Turns a raw failure text into one sentence for the owner. The cases run from specific to
 * general, and the first match wins: offline, time-out, a ready-made sentence, then the fallback.
 */
#include "TolvaneKit/models/connectors/ConnectorErrorText.h"

#include "TolvaneKit/models/connections/GoogleCallbackResult.h"

namespace tolvane::ConnectorErrorText {

QString message(const std::optional<QString>& raw, const QString& fallback)
{
    const QString detail = GoogleCallbackResult::extractErrorDetail(raw);
    const QString lower = detail.toLower();
    if (lower == QLatin1String("offline") || lower.contains(QLatin1String("not connected to the internet")) ||
        lower.contains(QLatin1String("internet connection appears to be offline")))
        return QStringLiteral("You appear to be offline. Reconnect to the internet, then tap Retry.");
    // Tested before the sentence case, so "The request timed out." gives the fallback's wording
    // and not the raw text.
    if (lower.contains(QLatin1String("timed out")) || lower.contains(QLatin1String("timeout")))
        return fallback + QStringLiteral(" timed out. Check your connection, then tap Retry.");
    // A space without an underscore marks prose: "Access denied" becomes "Access denied. Tap Retry
    // to try again.", while "server_error" takes the fallback.
    if (detail.contains(QLatin1Char(' ')) && !detail.contains(QLatin1Char('_'))) {
        if (lower.contains(QLatin1String("tap retry")) || lower.contains(QLatin1String("try again"))) return detail;
        const QString sentence = detail.endsWith(QLatin1Char('.')) ? detail : detail + QLatin1Char('.');
        return sentence + QStringLiteral(" Tap Retry to try again.");
    }
    return fallback + QStringLiteral(". Tap Retry to try again.");
}

} // namespace tolvane::ConnectorErrorText
