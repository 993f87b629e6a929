#pragma once
// The console look: nine opaque colours, dark first. Six follow the appearance
// (dark value in the dark scheme, light value otherwise); `danger`, `accent` and
// `live` are the same in both.

#include "TolvaneKit/components/DynamicColor.h"

namespace tolvane::ConsolePalette {

namespace detail {
/// An appearance-following colour from a dark and a light triple, in that order.
constexpr DynamicColor adaptive(ColorComponents dark, ColorComponents light)
{
    return {light, dark};
}
} // namespace detail

inline constexpr DynamicColor background = detail::adaptive({0.055, 0.055, 0.071}, {0.97, 0.97, 0.98});
inline constexpr DynamicColor panel = detail::adaptive({0.09, 0.09, 0.122}, {1.0, 1.0, 1.0});
inline constexpr DynamicColor panelRaised = detail::adaptive({0.118, 0.118, 0.161}, {0.94, 0.94, 0.96});
inline constexpr DynamicColor line = detail::adaptive({0.165, 0.165, 0.22}, {0.83, 0.84, 0.88});
inline constexpr DynamicColor text = detail::adaptive({0.906, 0.906, 0.933}, {0.12, 0.13, 0.16});
inline constexpr DynamicColor muted = detail::adaptive({0.541, 0.541, 0.604}, {0.37, 0.38, 0.44});
inline constexpr DynamicColor danger = DynamicColor::fixed({0.898, 0.282, 0.302});
inline constexpr DynamicColor accent = DynamicColor::fixed(ColorComponents::rgb8(253, 196, 3));
inline constexpr DynamicColor live = DynamicColor::fixed(ColorComponents::rgb8(54, 211, 153));

} // namespace tolvane::ConsolePalette
