/*
 * Converts attachment kinds to their text names and back; both directions must use the same
 * spellings for a kind to survive the round trip.
 */
#include "TolvaneKit/models/SessionAttachmentKind.h"

namespace tolvane {

QString toString(SessionAttachmentKind kind)
{
    switch (kind) {
    case SessionAttachmentKind::photo: return QStringLiteral("photo");
    case SessionAttachmentKind::screenshot: return QStringLiteral("screenshot");
    }
    // Reached only by a value outside the enumerators; the reader below gives no kind for this
    // text.
    return QString();
}

std::optional<SessionAttachmentKind> sessionAttachmentKindFromString(const QString& text)
{
    if (text == QLatin1String("photo")) return SessionAttachmentKind::photo;
    if (text == QLatin1String("screenshot")) return SessionAttachmentKind::screenshot;
    return std::nullopt;
}

} // namespace tolvane
