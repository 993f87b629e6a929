#pragma once
// The mini progress indicator of rail rows drawn with a painter: twelve
// spokes whose brightness turns once a second on the wall clock.

#include <QtCore/QRectF>
#include <QtGui/QColor>

class QPainter;

namespace tolvane::RailSpinner {

void paint(QPainter& painter, const QRectF& rect, const QColor& color, qint64 wallMs);

} // namespace tolvane::RailSpinner
