#pragma once
// The colour of a machine's status dot in the rail, from the connection line
// shown for it. First rule that applies: a machine the owner disconnected is
// gray whatever its text; an empty text is gray; a text containing "offline"
// (exact case) is red; anything else, a single space included, is green. The
// home server "server" is never disconnected.

#include "TolvaneKit/models/MachineID.h"

#include <QtGui/QColor>

namespace tolvane::MacMachineConnection {

enum class Dot { gray, red, green };

/// The rule, with `disconnected` given.
Dot dot(const QString& status, bool disconnected);
/// The rule, reading the machine registry snapshot for `machine`.
Dot dot(const QString& status, const MachineID& machine);
/// The system's standard gray, red and green.
QColor color(Dot dot);
QColor dotColor(const QString& status, const MachineID& machine);

} // namespace tolvane::MacMachineConnection
