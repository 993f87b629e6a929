#include "TolvaneKit/stores/computer/ComputerDeepLink.h"

#include "TolvaneKit/models/computer/ComputerSlot.h"

namespace tolvane {

std::optional<int> ComputerDeepLink::slot(const QVariantMap& pushUserInfo)
{
    return ComputerSlot::fromPushUserInfo(pushUserInfo);
}

void ComputerDeepLink::request(int slot, const QDateTime& now)
{
    m_pendingSlot = ComputerSlot::normalized(slot);
    m_requestedAt = now;
    Q_EMIT requested(*m_pendingSlot);
}

} // namespace tolvane
