/*
 * Stores the visibility flags of a tab's surface and switches widget and flags together.
 */
#include "TolvaneMac/window/TabSurfaceContext.h"

#include <QtWidgets/QWidget>

namespace tolvane {

void TabSurfaceContext::set(bool conversationTabActive, bool chatTranscriptShown, bool workingSurfaceVisible)
{
    if (conversationTabActive == m_conversationTabActive && chatTranscriptShown == m_chatTranscriptShown &&
        workingSurfaceVisible == m_workingSurfaceVisible)
        return;
    // The flags are stored before the one signal, so a listener reads a consistent set.
    m_conversationTabActive = conversationTabActive;
    m_chatTranscriptShown = chatTranscriptShown;
    m_workingSurfaceVisible = workingSurfaceVisible;
    Q_EMIT changed();
}

void MacOpenTabVisibility::apply(QWidget* surface, TabSurfaceContext* context, bool shown, bool surfaceVisible)
{
    if (surface) {
        surface->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
        surface->setVisible(shown);
    }
    // With shown false and surfaceVisible true, the context gets false, false, false.
    if (context) context->set(shown, shown, surfaceVisible && shown);
}

} // namespace tolvane
