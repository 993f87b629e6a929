#pragma once
// The frosted surface on which the chat's floating pieces sit. Behind the
// content: a thin material (a translucent window-background fill where no
// blurred backdrop exists), then a tint (black at 0.45 in the dark scheme, white
// at 0.45 otherwise), both cut to the shape; over everything a 1-point outline in
// the primary colour at 0.12 (dark) or 0.08, centred on the shape's edge.
// ChatGlassFrame applies it to a view; ChatGlassRow is the full-width row.

#include "TolvaneKit/platform/ColorScheme.h"

#include <QtGui/QColor>

class QPainter;
class QPainterPath;

namespace tolvane::ChatGlass {

QColor tint(ColorScheme scheme);
QColor outline(ColorScheme scheme);
QColor material(ColorScheme scheme);
/// Material, then tint, filling `shape`.
void paintBackground(QPainter& painter, const QPainterPath& shape, ColorScheme scheme);
/// The outline stroked along `shape`.
void paintOutline(QPainter& painter, const QPainterPath& shape, ColorScheme scheme);

} // namespace tolvane::ChatGlass
