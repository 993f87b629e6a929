#pragma once
// The sixteen ANSI colours of the dark terminal: 0-7 black, red, green, yellow,
// blue, magenta, cyan, white; 8-15 their bright forms in the same order. The
// terminal view installs them in this order as its colours 0 to 15.

#include <QtGui/QColor>

#include <array>
#include <cstdint>

namespace tolvane::TerminalANSIPalette {

struct Entry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    QColor toQColor() const { return QColor(red, green, blue); }
    constexpr bool operator==(const Entry&) const = default;
};

inline constexpr std::array<Entry, 16> dark = {{
    {30, 30, 41},
    {229, 72, 77},
    {54, 211, 153},
    {253, 196, 3},
    {66, 133, 244},
    {182, 156, 255},
    {16, 163, 127},
    {215, 215, 224},
    {136, 136, 149},
    {255, 122, 122},
    {94, 224, 168},
    {255, 184, 122},
    {122, 169, 255},
    {203, 182, 255},
    {79, 217, 187},
    {255, 255, 255},
}};

} // namespace tolvane::TerminalANSIPalette
