#include "TolvaneMac/window/PushCenter.h"

namespace tolvane {

PushOpenSession PushOpenSession::make(QString machine, QString cli, const QStringList& ids)
{
    PushOpenSession session{std::move(machine), std::move(cli), {}};
    for (const QString& id : ids)
        if (!id.isEmpty()) session.ids.append(id);
    return session;
}

bool PushOpenSession::names(const PushSessionRef& ref) const
{
    return ref.machine == machine && ref.cli == cli && ids.contains(ref.id);
}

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
