#include "TolvaneKit/components/DesignButton.h"

#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QEvent>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace tolvane {

DesignButton::DesignButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    connect(Appearance::instance(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

void DesignButton::paintEvent(QPaintEvent*)
{
    const double opacity = currentOpacity();
    QPainter painter(this);
    if (opacity >= 1.0) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintButton(painter);
        return;
    }
    // The opacity applies to label and fill together, as one layer.
    const qreal ratio = devicePixelRatioF();
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::Antialiasing);
        paintButton(layerPainter);
    }
    painter.setOpacity(opacity);
    painter.drawImage(QPointF(0, 0), layer);
}

void DesignButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) update();
    QAbstractButton::changeEvent(event);
}

} // namespace tolvane
