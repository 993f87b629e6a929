#pragma once
// The working hue that working animations share: a 9-second cycle through
// amber, teal and violet (light and dark palettes), anchored to the wall clock
// so every user shows the same colour at the same moment; teal is the steady
// colour for when nothing may move. Pure.

#include <QtCore/QtGlobal>

#include <array>

namespace tolvane::WorkingHue {

struct RGB {
    double red = 0;
    double green = 0;
    double blue = 0;
    bool operator==(const RGB&) const = default;
};

inline constexpr double cycleSeconds = 9;
/// Seconds between 1970-01-01 and the reference date 2001-01-01 (UTC).
inline constexpr qint64 referenceDateEpochSeconds = 978'307'200;

/// Amber, teal, violet.
std::array<RGB, 3> stops(bool dark);
/// The hue at `t` seconds since the reference date.
RGB components(double t, bool dark);
/// The hue at a wall-clock moment (milliseconds since 1970).
RGB componentsAtWallMs(qint64 wallMs, bool dark);
/// Teal.
RGB steady(bool dark);

} // namespace tolvane::WorkingHue
