/*
 * Maps session surfaces to their raw text, title and symbol, and raw text back to a surface.
 * fromRaw searches allCases through rawValue, so both directions share one table; a new case has
 * to be added to both functions or its text cannot be read back.
 */
#include "TolvaneKit/models/sessionlifecycle/SessionWorkspaceSurface.h"

namespace tolvane::SessionWorkspaceSurfaces {

QString rawValue(SessionWorkspaceSurface surface)
{
    switch (surface) {
    case SessionWorkspaceSurface::conversation: return QStringLiteral("conversation");
    case SessionWorkspaceSurface::bubbles: return QStringLiteral("bubbles");
    case SessionWorkspaceSurface::terminal: return QStringLiteral("terminal");
    }
    // Reached only by a value outside the enum, such as one from a bad cast.
    return QStringLiteral("conversation");
}

std::optional<SessionWorkspaceSurface> fromRaw(const QString& raw)
{
    for (SessionWorkspaceSurface s : allCases())
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

QString title(SessionWorkspaceSurface surface)
{
    return surface == SessionWorkspaceSurface::terminal ? QStringLiteral("Terminal") : QStringLiteral("Chat");
}

QString symbol(SessionWorkspaceSurface surface)
{
    return surface == SessionWorkspaceSurface::terminal ? QStringLiteral("terminal")
                                                        : QStringLiteral("bubble.left.and.bubble.right");
}

QList<SessionWorkspaceSurface> allCases()
{
    return {SessionWorkspaceSurface::conversation, SessionWorkspaceSurface::bubbles, SessionWorkspaceSurface::terminal};
}

QList<SessionWorkspaceSurface> userVisibleCases()
{
    // bubbles is left out here but kept in allCases, so its text still reads although it is not
    // offered.
    return {SessionWorkspaceSurface::conversation, SessionWorkspaceSurface::terminal};
}

} // namespace tolvane::SessionWorkspaceSurfaces
