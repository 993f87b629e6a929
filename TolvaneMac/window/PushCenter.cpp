#include "TolvaneMac/window/PushCenter.h"

namespace tolvane {

PushCenter& PushCenter::shared()
{
    static PushCenter* center = new PushCenter();
    return *center;
}

void PushCenter::setPendingOpen(std::optional<PushSessionRef> ref, std::optional<QString> title)
{
    if (ref == m_pendingOpen && title == m_pendingOpenTitle) return;
    m_pendingOpenTitle = std::move(title);
    m_pendingOpen = std::move(ref);
    Q_EMIT pendingOpenChanged();
}

void PushCenter::setPendingSignIn(std::optional<CLISignInTarget> target)
{
    m_pendingSignIn = std::move(target);
    Q_EMIT pendingSignInChanged();
}

void PushCenter::setOpenSession(std::optional<PushOpenSession> session)
{
    if (session == m_openSession) return;
    m_openSession = std::move(session);
    Q_EMIT openSessionChanged();
}

} // namespace tolvane
