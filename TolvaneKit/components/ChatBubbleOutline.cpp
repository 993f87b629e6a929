#include "TolvaneKit/components/ChatBubbleOutline.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane::ChatBubbleOutline {

void paint(QPainter& painter, const QPainterPath& shape, ColorScheme scheme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(shape, fill.resolve(scheme));
    // The stroke lies inside the shape: draw a 2-point pen clipped to it.
    painter.setClipPath(shape, Qt::IntersectClip);
    QPen pen(stroke.resolve(scheme), 2.0);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace tolvane::ChatBubbleOutline
