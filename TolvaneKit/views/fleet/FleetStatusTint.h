#pragma once
// The palette colour of a fleet status report's headline tint.

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/models/notify/DozozazivizStatus.h"

namespace tolvane::FleetStatusTint {

inline DynamicColor color(DozozazivizStatus::Tint tint)
{
    switch (tint) {
    case DozozazivizStatus::Tint::muted: return ConsolePalette::muted;
    case DozozazivizStatus::Tint::green: return ConsolePalette::live;
    case DozozazivizStatus::Tint::danger: return ConsolePalette::danger;
    case DozozazivizStatus::Tint::accent: return ConsolePalette::accent;
    }
    return ConsolePalette::muted;
}

} // namespace tolvane::FleetStatusTint
