#pragma once
// The sizes of session rail rows and of the rail itself, in design points,
// and the narrow rule: a rail narrower than 380 points has narrow rows
// (smaller logo, tighter gap, narrower menu column). Pure.

#include <optional>

namespace tolvane::SessionRailRowMetrics {

inline constexpr double narrowRailBelow = 380;
inline constexpr double textTopInset = 4;
inline constexpr double titleLineHeight = 28;
inline constexpr double menuHeight = 44;
inline constexpr double verticalPadding = 6;
inline constexpr double macMinimumRailWidth = 340;
/// A row not measured yet counts as this wide.
inline constexpr double unmeasuredRowWidth = 400;

constexpr bool isNarrow(double railWidth) { return railWidth < narrowRailBelow; }
constexpr double logoSize(bool narrow) { return narrow ? 36 : 42; }
constexpr double logoSpacing(bool narrow) { return narrow ? 8 : 10; }
constexpr double textInset(bool narrow) { return logoSize(narrow) + logoSpacing(narrow); }
constexpr double menuWidth(bool narrow) { return narrow ? 32 : 36; }
/// 400 from a 1280-point window, 360 from 1024, else `compact`.
constexpr double railWidth(double window, double compact)
{
    return window >= 1280 ? 400 : window >= 1024 ? 360 : compact;
}
/// 17 without a rail width, 16 below 380, else 17.
constexpr double phoneTitleSize(std::optional<double> railWidth)
{
    return !railWidth ? 17 : *railWidth < narrowRailBelow ? 16 : 17;
}

/// The narrow verdict of one row: a fixed verdict wins, then a published
/// rail width, then the row's own last measured width (+ 32 < 380).
constexpr bool rowIsNarrow(std::optional<bool> fixed, std::optional<double> railWidth, double rowWidth)
{
    if (fixed) return *fixed;
    if (railWidth) return isNarrow(*railWidth);
    return rowWidth + 32 < narrowRailBelow;
}

} // namespace tolvane::SessionRailRowMetrics
