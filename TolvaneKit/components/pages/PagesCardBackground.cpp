/*
 * Paints a card behind a layout that callers fill. The colours are looked up at each paint, so an
 * appearance change needs no more than a repaint.
 */
#include "TolvaneKit/components/pages/PagesCardBackground.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

PagesCardBackground::PagesCardBackground(QWidget* parent)
    : QWidget(parent)
    , m_content(new QVBoxLayout(this))
{
    m_content->setContentsMargins(16, 12, 16, 12);
    m_content->setSpacing(8);
    Appearance::follow(this, [this] { update(); });
}

void PagesCardBackground::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side keeps the 1 pixel border, centred on its path, within the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 18, 18);
    painter.fillPath(path, RedesignPalette::surface.resolve(this));
    painter.setPen(QPen(RedesignPalette::line.resolve(this), 1));
    painter.drawPath(path);
}

} // namespace tolvane
