/*
 * Remembers the selected session key and whether its row can be seen, so that choosing another
 * session hides the jump-back chip at once.
 */
#include "TolvaneKit/stores/organizer/SessionJumpBackTracker.h"

namespace tolvane {

SessionJumpBackTracker::SessionJumpBackTracker(QObject* parent) : QObject(parent) {}

void SessionJumpBackTracker::setOpenRowVisible(bool visible)
{
    m_openRowVisible = visible;
    Q_EMIT openRowVisibleChanged(visible);
}

bool SessionJumpBackTracker::selectedSessionChanged(const std::optional<QString>& sessionKey)
{
    if (!sessionKey || sessionKey == m_selected) {
        // Clearing the selection is remembered, so going from A to none and back to A answers
        // true.
        m_selected = sessionKey;
        return false;
    }
    m_selected = sessionKey;
    setOpenRowVisible(true);
    return true;
}

} // namespace tolvane
