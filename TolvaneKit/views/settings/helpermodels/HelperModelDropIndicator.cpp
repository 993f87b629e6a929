#include "TolvaneKit/views/settings/helpermodels/HelperModelDropIndicator.h"

#include "TolvaneKit/design/FilterableLook.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

namespace tolvane {

HelperModelDropIndicator::HelperModelDropIndicator(QWidget* list)
    : QObject(list)
    , m_list(list)
{
    setObjectName(QStringLiteral("helper-model-drop-indicator"));
}

void HelperModelDropIndicator::place(const QRect& rect)
{
    if (m_visible && rect == m_geometry) return;
    if (m_visible) m_list->update(m_geometry);
    m_geometry = rect;
    m_visible = true;
    m_list->update(m_geometry);
}

void HelperModelDropIndicator::hide()
{
    if (!m_visible) return;
    m_visible = false;
    m_list->update(m_geometry);
}

void HelperModelDropIndicator::paint(QPainter& painter)
{
    if (!m_visible || m_geometry.isEmpty()) return;
    const QColor accent = FilterableLook::accent(m_list);
    const qreal ratio = m_list->devicePixelRatioF();
    if (m_drawn.isNull() || m_drawn.deviceIndependentSize().toSize() != m_geometry.size() || m_drawn.devicePixelRatio() != ratio
        || m_drawnAccent != accent) {
        m_drawn = QPixmap(m_geometry.size() * ratio);
        m_drawn.setDevicePixelRatio(ratio);
        m_drawn.fill(Qt::transparent);
        m_drawnAccent = accent;
        QPainter drawing(&m_drawn);
        drawing.setRenderHint(QPainter::Antialiasing);
        drawing.setPen(Qt::NoPen);
        drawing.setBrush(accent);
        const double mid = height / 2.0;
        drawing.drawEllipse(QRectF(0, mid - 3.5, 7, 7));
        drawing.drawRect(QRectF(7, mid - 1, m_geometry.width() - 7, 2));
    }
    painter.drawPixmap(m_geometry.topLeft(), m_drawn);
}

} // namespace tolvane
