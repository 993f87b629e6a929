/*
 * Draws a rounded, outlined panel behind whatever its vertical layout holds. The widget's own
 * paint event goes through the same static routine that other painters can call.
 */
#include "TolvaneKit/views/sidepanel/RailCard.h"

#include "TolvaneKit/components/RedesignPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

RailCard::RailCard(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(padding, padding, padding, padding);
    m_layout->setSpacing(6);
    if (content) m_layout->addWidget(content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void RailCard::paint(QPainter& painter, const QRectF& rect, const QWidget* widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-wide pen is centred on its path, so half of it falls outside. For a rect from 0 to 100
    // the path runs from 0.5 to 99.5 and the stroke stays within 0 to 100.
    const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(inner, cornerRadius, cornerRadius);
    painter.fillPath(path, RedesignPalette::group.resolve(widget));
    painter.setPen(QPen(RedesignPalette::line.resolve(widget), 1));
    painter.drawPath(path);
    painter.restore();
}

void RailCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), this);
}

} // namespace tolvane
