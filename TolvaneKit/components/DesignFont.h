#pragma once
// Type of the design: the system font at a size in points and a weight, and the
// named text styles. A design point is one device-independent pixel at the
// standard 96 dpi, so layouts in points and text sizes agree; a desktop that
// asks for larger text (a higher logical dpi) gets larger text.

#include <QtGui/QFont>

namespace tolvane::DesignFont {

/// The system font at `points` and `weight`.
QFont system(double points, QFont::Weight weight = QFont::Normal);
/// The same font in its monospaced variant (the system's fixed font).
QFont monospaced(double points, QFont::Weight weight = QFont::Normal);

/// Named text styles (sizes of the design's standard type scale).
QFont body();       // 13
QFont callout();    // 12
QFont footnote();   // 10
QFont caption2();   // 10
QFont headline();   // 13 semibold
QFont title3();     // 15

/// The point size in the Qt sense for `points` design points.
double qtPointSize(double points);

} // namespace tolvane::DesignFont
