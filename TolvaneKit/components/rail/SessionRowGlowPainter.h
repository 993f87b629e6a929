#pragma once
// Draws the glow of a changed rail row: a rounded rectangle (radius 18)
// reaching `h` points beyond each side and 6 points above and below the row,
// filled with the accent at 0.12 (left out under Reduce Motion) and stroked
// inside its edge with the accent at 0.45, all at the glow's opacity.

#include <QtCore/QRectF>

class QPainter;

namespace tolvane::SessionRowGlowPainter {

/// The rectangle the glow covers for a row.
QRectF glowRect(const QRectF& row, double h);
void paint(QPainter& painter, const QRectF& row, double h, double opacity, bool reduceMotion);

} // namespace tolvane::SessionRowGlowPainter
