#pragma once
// The measures of the composer's source icons (points): every icon, a symbol
// or the drawn Drive mark, is centred in a square box 1.2 times its nominal
// size, so rows and grids of mixed icons line up.

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>

namespace tolvane::ComposerPlusIconMetrics {

/// size × 1.2: the side of an icon's square box.
constexpr double box(double size) { return size * 1.2; }
/// box × 1.6 / 24: the stroke of the drawn mark.
constexpr double strokeWidth(double box) { return box * 1.6 / 24.0; }
/// Share of the box's smaller side that the drawn mark's outline occupies.
inline constexpr double opticalHeightFraction = 0.78;
/// font size × 1.2 × 2: the height of a two-line label under an icon.
constexpr double labelBox(double fontSize) { return fontSize * 1.2 * 2.0; }

/// The three bands of the Drive mark in its 24 × 24 design grid, in drawing
/// order (right, left, bottom), four corners each.
QList<QList<QPointF>> driveBands();
/// The bands placed in a rectangle: the reference box (x 0.4, y 1.74,
/// 23.2 × 20.52, centre (12, 12)) scaled so that its height is 78 % of the
/// rectangle's smaller side, centred in the rectangle.
QList<QList<QPointF>> driveBandsIn(const QRectF& rect);
/// The scale of `driveBandsIn` for a rectangle.
double driveScale(const QRectF& rect);

} // namespace tolvane::ComposerPlusIconMetrics
