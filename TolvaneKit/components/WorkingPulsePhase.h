#pragma once
// One colour of the working pulse that tints a conversation surface while its
// agent works: an sRGB colour and the opacity of the tint.

namespace tolvane {

struct WorkingPulsePhase {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 0;
    bool operator==(const WorkingPulsePhase&) const = default;
};

} // namespace tolvane
