/*
 * Turns away a file name with a control character before any route is built, and leaves the rest
 * to Endpoint::recording.
 */
#include "TolvaneKit/networking/recordings/RecordingRoute.h"

#include "TolvaneKit/networking/APIError.h"

namespace tolvane::RecordingRoute {

Endpoint content(const QString& file)
{
    for (const QChar c : file)
        if (c.category() == QChar::Other_Control) throw APIError::badURL(QStringLiteral("/api/recordings/"));
    return Endpoint::recording(file);
}

} // namespace tolvane::RecordingRoute
