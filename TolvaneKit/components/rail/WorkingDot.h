#pragma once
// The shared animated working dot and the shimmering working word, drawn
// with a painter: the dot breathes in the working colour, the word carries a
// light band that sweeps across it. Both follow the wall clock so every copy
// on screen moves in step; with `animate` false they hold still.

#include "TolvaneKit/platform/ColorScheme.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;

namespace tolvane::WorkingDot {

/// A circle of the rectangle's smaller side in `RedesignPalette.statusWorking`.
void paint(QPainter& painter, const QRectF& rect, ColorScheme scheme, qint64 wallMs, bool animate);

} // namespace tolvane::WorkingDot

namespace tolvane::WorkingWord {

/// One sweep of the shimmer band, in milliseconds.
inline constexpr qint64 shimmerPeriodMs = 2000;

/// Draws `text` at the left of `rect`, vertically centred, in `tint`; with
/// `shimmer` and `animate` a lighter band crosses it once per period.
void paint(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& tint,
           qint64 wallMs, bool shimmer, bool animate);

} // namespace tolvane::WorkingWord
