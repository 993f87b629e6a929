/*
 * Paints the tolvane picture afresh at each paint, stretched over the widget's whole rectangle,
 * and remembers whether there was a picture to draw.
 */
#include "TolvaneMac/signin/RailBrandLogo.h"

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneMac/sidebar/CLIPaletteIcon.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtSvg/QSvgRenderer>

namespace tolvane {

RailBrandLogo::RailBrandLogo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rail-brand-logo"));
    setAccessibleName(tr("Tolvane logo"));
    setAttribute(Qt::WA_TranslucentBackground);
}

void RailBrandLogo::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

void RailBrandLogo::paintEvent(QPaintEvent*)
{
    const std::unique_ptr<QSvgRenderer> mark = CLIPaletteIcon::paletteIcon(CLIKind::tolvane());
    // Stored before the early return, so a paint without the picture also turns an earlier true
    // back to false.
    m_drewMark = mark != nullptr;
    if (!mark) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        // Set before the rendering, since a clip affects just what is drawn after it.
        painter.setClipPath(clip);
    }
    mark->render(&painter, QRectF(rect()));
}

} // namespace tolvane
