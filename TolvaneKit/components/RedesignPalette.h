#pragma once
// The design palette: one colour per role that a screen paints. Every colour
// but `accent` and `accentInk` has a light and a dark value (see DynamicColor).
// Views take colours from here by role and never write colour literals.

#include "TolvaneKit/components/DynamicColor.h"
#include "TolvaneKit/models/sessionactions/SessionActivity.h"

namespace tolvane::RedesignPalette {

/// An appearance-following colour from two 0xRRGGBB values (bits 24-31 ignored).
constexpr DynamicColor adaptive(quint32 light, quint32 dark)
{
    return {ColorComponents::hex(light), ColorComponents::hex(dark)};
}

namespace detail {
inline constexpr ColorComponents kAccent = ColorComponents::rgb8(245, 197, 66);
/// The accent at one opacity in the light and another in the dark appearance.
constexpr DynamicColor accentWash(double light, double dark)
{
    return {{kAccent.red, kAccent.green, kAccent.blue, light}, {kAccent.red, kAccent.green, kAccent.blue, dark}};
}
} // namespace detail

inline constexpr DynamicColor background = adaptive(0xF7F6F2, 0x0A0A0A);
inline constexpr DynamicColor sheet = adaptive(0xF4F3EF, 0x151515);
inline constexpr DynamicColor surface = adaptive(0xFFFFFF, 0x1C1C1C);
inline constexpr DynamicColor group = adaptive(0xFFFFFF, 0x1D1D1D);
inline constexpr DynamicColor surface2 = adaptive(0xEDECE7, 0x222120);
inline constexpr DynamicColor surface3 = adaptive(0xE4E3DD, 0x2C2C2C);
inline constexpr DynamicColor floating = adaptive(0xFFFFFF, 0x242424);
inline constexpr DynamicColor popover = adaptive(0xFFFFFF, 0x1E1E1E);
inline constexpr DynamicColor card = adaptive(0xFFFFFF, 0x151515);
inline constexpr DynamicColor cardCurrent = adaptive(0xEFEEE9, 0x1F1F1F);
inline constexpr DynamicColor cardLine = adaptive(0xE4E3DD, 0x232323);
inline constexpr DynamicColor cardLineCurrent = adaptive(0xCFCEC7, 0x3A3A3A);
inline constexpr DynamicColor line = adaptive(0xE2E1DB, 0x2A2A2A);
inline constexpr DynamicColor line2 = adaptive(0xD4D3CC, 0x333333);
inline constexpr DynamicColor text = adaptive(0x1A1A18, 0xF2F1EC);
inline constexpr DynamicColor text2 = adaptive(0x2E2D2A, 0xD9D8D2);
inline constexpr DynamicColor muted = adaptive(0x6B6A64, 0x9B9A94);
inline constexpr DynamicColor dim = adaptive(0x94938C, 0x6E6D68);
inline constexpr DynamicColor accent = DynamicColor::fixed(detail::kAccent);
inline constexpr DynamicColor accentInk = DynamicColor::fixed(ColorComponents::rgb8(26, 22, 6));
inline constexpr DynamicColor ownerBubbleFill = detail::accentWash(0.20, 0.14);
inline constexpr DynamicColor ownerBubbleStroke = detail::accentWash(0.45, 0.35);
inline constexpr DynamicColor ownerBubbleMuted = adaptive(0x5C5B55, 0xB4B3AD);
inline constexpr DynamicColor danger = adaptive(0xD93A2B, 0xFF6A5C);
inline constexpr DynamicColor statusWorking = adaptive(0x1F6FE0, 0x4DA3FF);
inline constexpr DynamicColor statusLive = adaptive(0x1F9D4A, 0x46D26F);
inline constexpr DynamicColor statusNeedsYou = adaptive(0x8A5A00, 0xE0A43A);
inline constexpr DynamicColor statusSaved = adaptive(0x8A8A8E, 0x8E8E93);
inline constexpr DynamicColor statusIdle = adaptive(0xA87D00, 0xF2C94C);
inline constexpr DynamicColor statusClosed = adaptive(0xD93A2B, 0xFF6A5C);

/// The opacity at the low point of a pulsing status dot, and the time of one way.
inline constexpr double pulseLowOpacity = 0.35;
inline constexpr double pulseDuration = 1.4;

/// The status colour of a session activity tint.
const DynamicColor& status(SessionActivity::Tint tint);

/// `muted` as a plain colour for one appearance (for layers drawn outside the views).
QColor mutedCGColor(bool dark);

} // namespace tolvane::RedesignPalette
