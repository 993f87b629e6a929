#pragma once
// Tab order inside a view whose widgets are made at different times (rows of
// a list made as they scroll into view, after the controls under them): Qt
// threads every new widget at the end of the window's chain, so the view
// walks its own order instead (from its `focusNextPrevChild`) and leaves it,
// past either end, for the nearest widget outside along the window's chain.

#include <QtCore/QList>

class QWidget;

namespace tolvane::FocusChain {

/// Whether Tab may stop at `widget`: it takes Tab focus and is enabled and shown.
bool takesTab(const QWidget* widget);
/// The widgets inside `root` (not `root` itself) that take Tab, in the window's chain order.
QList<QWidget*> inChainOrder(const QWidget* root);
/// `widgets` ordered top to bottom, then left to right, as placed in `frame`.
QList<QWidget*> byPosition(QList<QWidget*> widgets, const QWidget* frame);
/// Moves the focus one step along `order` (widgets inside `root`) from the
/// focused widget; past either end, to the nearest widget outside `root`
/// along the window's chain. False (nothing moved) when the focused widget
/// is not in `order`.
bool step(QWidget* root, const QList<QWidget*>& order, bool next);

} // namespace tolvane::FocusChain
