/*
 * Keeps one surface per session key in a hash and folds `bubbles` into `conversation` on both
 * write and read, so `surface` never returns `bubbles`. Both writers update the hash first and
 * then emit `changed`.
 */
#include "TolvaneKit/stores/sessionlifecycle/SessionWorkspaceSurfaceStore.h"

namespace tolvane {

SessionWorkspaceSurface SessionWorkspaceSurfaceStore::surface(const QString& sessionKey) const
{
    const SessionWorkspaceSurface stored = m_surfaces.value(sessionKey, SessionWorkspaceSurface::conversation);
    return stored == SessionWorkspaceSurface::bubbles ? SessionWorkspaceSurface::conversation : stored;
}

void SessionWorkspaceSurfaceStore::select(SessionWorkspaceSurface surface, const QString& sessionKey)
{
    m_surfaces.insert(sessionKey, surface == SessionWorkspaceSurface::bubbles ? SessionWorkspaceSurface::conversation
                                                                              : surface);
    Q_EMIT changed();
}

void SessionWorkspaceSurfaceStore::remove(const QString& sessionKey)
{
    // An unknown key removes nothing, yet `changed` still goes out.
    m_surfaces.remove(sessionKey);
    Q_EMIT changed();
}

} // namespace tolvane
