/*
 * Tests a slot list for slot 1 and rebuilds it with that slot switched on or off: [3, 1, 2, 1]
 * becomes [1, 2, 3] or [2, 3].
 */
#include "TolvaneKit/models/computer/ComputerKeepWarm.h"

#include <algorithm>

namespace tolvane::ComputerKeepWarm {

bool keepsOne(const QList<qint64>& slotList)
{
    return slotList.contains(1);
}

QList<qint64> withSlotOne(const QList<qint64>& slotList, bool on)
{
    QList<qint64> others;
    for (qint64 s : slotList)
        if (s != 1) others.append(s);
    std::sort(others.begin(), others.end());
    QList<qint64> out;
    if (on) out.append(1);
    out.append(others);
    return out;
}

} // namespace tolvane::ComputerKeepWarm
