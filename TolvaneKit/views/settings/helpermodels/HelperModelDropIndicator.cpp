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
    // Copied in two parts, the dot and the bar's three rows: the rest of the
    // drawing is empty, and blending it would only cost time.
    const int dot = 7;
    const QRect dotPart(0, 0, dot, height);
    const QRect barPart(dot, height / 2 - 1, m_geometry.width() - dot, 3);
    const auto source = [ratio](const QRect& r) { return QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio); };
    painter.drawPixmap(QRectF(dotPart.translated(m_geometry.topLeft())), m_drawn, source(dotPart));
    if (barPart.width() > 0) painter.drawPixmap(QRectF(barPart.translated(m_geometry.topLeft())), m_drawn, source(barPart));
}

} // namespace tolvane
