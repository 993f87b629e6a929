/*
 * Parses link text strictly as a full address first, falls back to resolving it against the base,
 * and words the notice for a link that is refused.
 */
#include "TolvaneKit/models/sidepanel/RailLinks.h"

namespace tolvane {

std::optional<QUrl> RailLinks::resolve(const QString& text, const std::optional<QUrl>& base)
{
    const QUrl own(text, QUrl::StrictMode);
    if (own.isValid() && !own.scheme().isEmpty()) return own;
    if (!base || !base->isValid()) return std::nullopt;
    // Parsed again in QUrl's default tolerant mode, so a relative path that strict mode rejects,
    // say one with a space, can still be resolved.
    const QUrl reference(text);
    if (!reference.isValid()) return std::nullopt;
    const QUrl resolved = base->resolved(reference);
    if (!resolved.isValid() || resolved.scheme().isEmpty()) return std::nullopt;
    return resolved;
}

QString RailLinks::refusedNotice(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty()) return QStringLiteral("This link does not open from Tolvane.");
    return QStringLiteral("\"") + scheme + QStringLiteral(":\" links do not open from Tolvane.");
}

} // namespace tolvane
