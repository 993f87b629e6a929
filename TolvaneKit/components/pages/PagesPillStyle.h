#pragma once
// The pill buttons of the page views: 14 pt, 16 pt side padding, at least
// 36 pt tall, one line. `primary`: semibold ink on an accent capsule;
// `plain`: text colour, `danger`: the danger colour, both clear with a 1 pt
// line border. Pressed pills draw at 75 % opacity. Colours follow the
// appearance.

class QPushButton;
class QWidget;

namespace tolvane::PagesPillStyle {

enum class Kind { primary, plain, danger };

/// Styles `button` as a pill of `kind` and keeps it styled across
/// appearance changes.
void apply(QPushButton* button, Kind kind);

} // namespace tolvane::PagesPillStyle
