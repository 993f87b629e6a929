#pragma once
// What a session is doing now, as a colour family for its activity badge.
// (The activity value itself, its wire form and its rules come with the
// session actions; the tint is what the design palette needs today.)

namespace tolvane {

struct SessionActivity {
    /// Colour roles of the activity badge; the views choose the colours.
    enum class Tint { blue, green, amber, yellow, red, grey };
};

} // namespace tolvane
