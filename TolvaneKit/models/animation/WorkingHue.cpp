/*
 * Blends the shared hue from three fixed stops per palette. Wall-clock milliseconds are first
 * moved to the 2001 epoch, then folded into one cycle.
 */
#include "TolvaneKit/models/animation/WorkingHue.h"

#include <cmath>

namespace tolvane::WorkingHue {

std::array<RGB, 3> stops(bool dark)
{
    if (dark)
        return {RGB{253 / 255.0, 196 / 255.0, 3 / 255.0}, RGB{34 / 255.0, 195 / 255.0, 230 / 255.0},
                RGB{167 / 255.0, 123 / 255.0, 255 / 255.0}};
    return {RGB{154 / 255.0, 114 / 255.0, 0}, RGB{11 / 255.0, 124 / 255.0, 147 / 255.0},
            RGB{110 / 255.0, 63 / 255.0, 209 / 255.0}};
}

RGB components(double t, bool dark)
{
    const auto s = stops(dark);
    // Violet stands at both ends, so the first quarter runs from violet to violet and holds still.
    // At t = 3.375, d is 1.5 and k is 1: halfway from violet to amber.
    const std::array<RGB, 4> e{s[2], s[0], s[1], s[2]};
    // NaN or infinity would survive fmod and make the int conversion undefined.
    if (!std::isfinite(t)) t = 0;
    const double d = std::fmod(std::fmod(t, cycleSeconds) + cycleSeconds, cycleSeconds) / 2.25;
    const int n = int(d);
    const int k = n % 4;
    const RGB& from = e[(k + 3) % 4];
    const RGB& to = e[k];
    const double u = d - n;
    const double f = u * u * (3 - 2 * u);
    return {from.red + (to.red - from.red) * f, from.green + (to.green - from.green) * f,
            from.blue + (to.blue - from.blue) * f};
}

RGB componentsAtWallMs(qint64 wallMs, bool dark)
{
    const qint64 sinceReference = wallMs - referenceDateEpochSeconds * 1000;
    return components(double(sinceReference) / 1000.0, dark);
}

RGB steady(bool dark) { return stops(dark)[1]; }

} // namespace tolvane::WorkingHue
