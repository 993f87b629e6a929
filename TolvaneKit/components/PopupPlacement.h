#pragma once
// The one rule that places every popup, card and sheet beside the control it
// belongs to, so that it stays on the screen that holds that control (as Qt's
// own menus do):
//
// 1. The popup goes on its preferred side of the anchor (below, above, right or
//    left), `gap` pixels away, aligned with the anchor's leading edge (left edge
//    for below and above, top edge for right and left); a sheet goes `over` its
//    window, centred on it.
// 2. When it does not fit there but fits on the opposite side, it flips there.
//    When it fits on neither, it goes on the side with more room.
// 3. It is then shifted along both axes into the screen's usable area; a popup
//    larger than the area is cut to the area's size and put at its top-left.
//
// `place` is the pure rule; `keepBeside` applies it to a widget now and again
// whenever the widget's size changes (a card that grows a confirmation stays
// on screen).

#include <QtCore/QRect>

class QScreen;
class QWidget;

namespace tolvane::PopupPlacement {

enum class Side { below, above, right, left, over };

/// Pixels between an anchor and its popup unless told otherwise.
inline constexpr int defaultGap = 4;

/// The popup's rectangle (global coordinates) for a popup of `size` beside
/// `anchor` on a screen whose usable area is `area`.
QRect place(const QRect& anchor, const QSize& size, const QRect& area, Side side = Side::below, int gap = defaultGap);

/// The screen that holds `anchor` (its centre), else the one of `fallback`, else the primary screen.
QScreen* screenFor(const QRect& anchor, const QWidget* fallback = nullptr);

/// Places the window `popup` beside `anchor` (global coordinates) on the
/// screen holding the anchor, and places it again each time its size
/// changes, until `keepBeside` is called with another anchor. A popup larger
/// than the screen's usable area is resized to it.
void keepBeside(QWidget* popup, const QRect& anchor, Side side = Side::below, int gap = defaultGap);

/// The global rectangle of `widget`.
QRect globalRect(const QWidget* widget);

} // namespace tolvane::PopupPlacement
