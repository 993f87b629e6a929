#pragma once
// The capsule that floating session controls stand on: the floating colour at
// 0.92 opacity, a 1-point border of `line2` inside its edge, and a soft black
// shadow (opacity 0.35, blur 10, 4 points down). On square content the
// capsule is a circle, on wider content a pill. A painter; the round button
// and the header pill draw through it.

#include "TolvaneKit/platform/ColorScheme.h"

#include <QtCore/QMarginsF>
#include <QtGui/QColor>

class QPainter;
class QRectF;

namespace tolvane::FloatingControlSurface {

inline constexpr double fillOpacity = 0.92;
inline constexpr double borderWidth = 1;
inline constexpr double shadowOpacity = 0.35;
inline constexpr double shadowBlur = 10;
inline constexpr double shadowOffsetY = 4;

QColor fill(ColorScheme scheme);
QColor border(ColorScheme scheme);
/// The room the shadow needs around the capsule (blur on every side, plus
/// the offset below).
QMarginsF shadowMargins();
/// Draws shadow, fill and border of the capsule that fills `rect`.
void paint(QPainter& painter, const QRectF& rect, ColorScheme scheme);

} // namespace tolvane::FloatingControlSurface
