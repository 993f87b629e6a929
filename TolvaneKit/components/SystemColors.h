#pragma once
// The toolkit's standard colours that the design names besides its own
// palettes (primary and secondary text, fills, window background, white, black,
// orange, red, green, blue), each with a light and a dark value.

#include "TolvaneKit/components/DynamicColor.h"

namespace tolvane::SystemColors {

/// The primary foreground: black in the light appearance, white in the dark.
inline constexpr DynamicColor primary{{0, 0, 0, 1}, {1, 1, 1, 1}};
inline constexpr DynamicColor secondary{{0, 0, 0, 0.5}, {1, 1, 1, 0.55}};
inline constexpr DynamicColor quaternaryFill{{0, 0, 0, 0.05}, {1, 1, 1, 0.1}};
inline constexpr DynamicColor windowBackground{ColorComponents::hex(0xECECEC), ColorComponents::hex(0x323232)};
inline constexpr DynamicColor white = DynamicColor::fixed({1, 1, 1, 1});
inline constexpr DynamicColor black = DynamicColor::fixed({0, 0, 0, 1});
inline constexpr DynamicColor orange{ColorComponents::hex(0xFF9500), ColorComponents::hex(0xFF9F0A)};
inline constexpr DynamicColor red{ColorComponents::hex(0xFF3B30), ColorComponents::hex(0xFF453A)};
inline constexpr DynamicColor green{ColorComponents::hex(0x28CD41), ColorComponents::hex(0x32D74B)};
inline constexpr DynamicColor blue{ColorComponents::hex(0x007AFF), ColorComponents::hex(0x0A84FF)};

} // namespace tolvane::SystemColors
