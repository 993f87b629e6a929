#pragma once
// One colour of the working pulse that tints a conversation surface while its
// agent works (an sRGB colour and the opacity of the tint), and the table of
// the pulse's four phases: clear, amber, teal, violet. Pure.

#include <array>

namespace tolvane {

struct WorkingPulsePhase {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 0;
    bool operator==(const WorkingPulsePhase&) const = default;
};

namespace WorkingPulseShades {
/// One colour cycle; a phase is a quarter of it.
inline constexpr double cycleSeconds = 9;
inline constexpr double phaseSeconds = 2.25;
/// The fade to clear when work stops (and the Reduce Motion cross-fade).
inline constexpr double crossfadeSeconds = 0.7;
/// A finished fade is cleared this long after it began.
inline constexpr double fadeClearSeconds = 0.75;

/// Clear, amber, teal, violet; the opacities of the appearance.
std::array<WorkingPulsePhase, 4> phases(bool dark);
} // namespace WorkingPulseShades

} // namespace tolvane
