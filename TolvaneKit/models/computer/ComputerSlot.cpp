#include "TolvaneKit/models/computer/ComputerSlot.h"

namespace tolvane {

int ComputerSlot::normalized(int slot)
{
    return slot >= 1 && slot <= 3 ? slot : 1;
}

std::optional<int> ComputerSlot::fromPushUserInfo(const QVariantMap& userInfo)
{
    const auto it = userInfo.constFind(QStringLiteral("openComputer"));
    if (it == userInfo.constEnd()) return std::nullopt;
    bool whole = false;
    const int n = it->toString().trimmed().toInt(&whole);
    return normalized(whole ? n : 0);
}

} // namespace tolvane
