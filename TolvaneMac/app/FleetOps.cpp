/*
 * Stores a changed flag before signalling, so slots already read the new value.
 */
#include "TolvaneMac/app/FleetOps.h"

namespace tolvane {

void FleetOps::set(Flag which, bool value)
{
    bool& stored = m_flags[index(which)];
    if (stored == value) return;
    stored = value;
    Q_EMIT changed(which, value);
}

} // namespace tolvane
