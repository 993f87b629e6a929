#pragma once
// The outlined look of the owner's own message bubble: its colours, and the
// painting of a bubble shape filled and stroked in them. Text inside such a
// bubble draws links (runs marked `ReadableText::OutlineLink`) underlined in
// `link`.

#include "TolvaneKit/components/DynamicColor.h"
#include "TolvaneKit/components/RedesignPalette.h"

class QPainter;
class QPainterPath;

namespace tolvane::ChatBubbleOutline {

inline constexpr DynamicColor yellow = DynamicColor::fixed(ColorComponents::rgb8(253, 196, 3));
inline constexpr DynamicColor fill = RedesignPalette::ownerBubbleFill;
inline constexpr DynamicColor stroke = RedesignPalette::ownerBubbleStroke;
inline constexpr DynamicColor text = RedesignPalette::text;
inline constexpr DynamicColor link = RedesignPalette::adaptive(0x7A5600, 0xFFD83D);
inline constexpr DynamicColor quoteBar = RedesignPalette::line2;
inline constexpr DynamicColor quoteText = RedesignPalette::text2;

/// Fills `shape` in `fill` and strokes its inside edge in `stroke` (1 point),
/// antialiased, in the colours of `scheme`. The painter's state is restored.
void paint(QPainter& painter, const QPainterPath& shape, ColorScheme scheme);

} // namespace tolvane::ChatBubbleOutline
