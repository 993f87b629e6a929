#pragma once
// The two list rules of "Keep Computer 1 running": whether a keep-warm list
// keeps slot 1 running, and the list to send when the switch is flipped
// (slot 1 first, exactly once or not at all, then every other slot as the
// server has it, sorted, duplicates kept).

#include <QtCore/QList>

namespace tolvane::ComputerKeepWarm {

bool keepsOne(const QList<qint64>& slotList);
QList<qint64> withSlotOne(const QList<qint64>& slotList, bool on);

} // namespace tolvane::ComputerKeepWarm
