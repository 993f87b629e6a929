#include "TolvaneKit/views/settings/helpermodels/HelperModelDropIndicator.h"

#include "TolvaneKit/design/FilterableLook.h"

#include <QtGui/QPainter>

namespace tolvane {

HelperModelDropIndicator::HelperModelDropIndicator(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("helper-model-drop-indicator"));
    setAccessibleName(QStringLiteral("Drop indicator"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedHeight(height);
}

void HelperModelDropIndicator::paintEvent(QPaintEvent*)
{
    const QColor accent = FilterableLook::accent(this);
    const qreal ratio = devicePixelRatioF();
    if (m_drawn.isNull() || m_drawn.deviceIndependentSize().toSize() != size() || m_drawn.devicePixelRatio() != ratio
        || m_drawnAccent != accent) {
        m_drawn = QPixmap(size() * ratio);
        m_drawn.setDevicePixelRatio(ratio);
        m_drawn.fill(Qt::transparent);
        m_drawnAccent = accent;
        QPainter painter(&m_drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        const double mid = height / 2.0;
        painter.drawEllipse(QRectF(0, mid - 3.5, 7, 7));
        painter.drawRect(QRectF(7, mid - 1, width() - 7, 2));
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_drawn);
}

} // namespace tolvane
