/*
 * Draws a drop marker inside another widget's paint, from parts worked out beforehand. place() and
 * hide() only record state and mark rectangles of the list for repainting; the drawing happens
 * when paint() is called, which first rebuilds the dot and the bar colours through prepare() if
 * the scale or a colour has changed. The geometry is not part of that check, so moving the marker
 * reuses both.
 */
#include "TolvaneKit/views/settings/helpermodels/HelperModelDropIndicator.h"

#include "TolvaneKit/design/FilterableLook.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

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
    // The old rectangle is marked before it is overwritten, otherwise the marker would stay
    // painted where it was.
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

void HelperModelDropIndicator::prepare(const QColor& accent, const QColor& background, qreal ratio)
{
    using namespace HelperModelDropBar;
    // Sized in device pixels: at ratio 2, 7 by 9 points become 14 by 18. Once the pixmap carries
    // the ratio, drawing is in points again, and the dot spans y 1 to 8.
    m_dot = QPixmap(QSize(dotWidth, height) * ratio);
    m_dot.setDevicePixelRatio(ratio);
    m_dot.fill(Qt::transparent);
    m_drawnAccent = accent;
    m_drawnBackground = background;
    QPainter drawing(&m_dot);
    drawing.setRenderHint(QPainter::Antialiasing);
    drawing.setPen(Qt::NoPen);
    drawing.setBrush(accent);
    drawing.drawEllipse(QRectF(0, height / 2.0 - dotWidth / 2.0, dotWidth, dotWidth));
    m_barRows.clear();
    for (const Row& row : rows(ratio)) m_barRows.append({row.top, row.height, barColour(accent, background, row.coverage)});
}

void HelperModelDropIndicator::paint(QPainter& painter)
{
    if (!m_visible || m_geometry.isEmpty()) return;
    const QColor accent = FilterableLook::accent(m_list);
    const QColor background = m_list->palette().color(QPalette::Window);
    const qreal ratio = m_list->devicePixelRatioF();
    if (m_dot.isNull() || m_dot.devicePixelRatio() != ratio || m_drawnAccent != accent || m_drawnBackground != background)
        prepare(accent, background, ratio);
    // Its own rectangle, which no row covers, is the whole clip: the fills
    // below take the plain rectangle paths, whatever else the paint covers.
    painter.setClipRect(m_geometry, Qt::IntersectClip);
    const QPointF at = m_geometry.topLeft();
    painter.drawPixmap(at, m_dot);
    const double barWidth = m_geometry.width() - HelperModelDropBar::dotWidth;
    if (barWidth <= 0) return;
    // Solid fills, one a device row, opaque where the background is: nothing is blended across the list's width.
    for (const BarRow& row : std::as_const(m_barRows))
        painter.fillRect(QRectF(at.x() + HelperModelDropBar::dotWidth, at.y() + row.top, barWidth, row.height), row.colour);
}

namespace HelperModelDropBar {

QList<Row> rows(qreal ratio)
{
    const double r = ratio > 0 ? ratio : 1.0;
    // The bar in device pixels.
    const double top = (HelperModelDropIndicator::height - thickness) / 2.0 * r;
    // At ratio 1 the bar runs from 3.5 to 5.5, giving rows 3, 4 and 5 with coverage 0.5, 1 and
    // 0.5. At ratio 2 it runs from 7 to 11, four rows fully covered.
    const double bottom = top + thickness * r;
    QList<Row> out;
    for (int k = int(std::floor(top)); k < int(std::ceil(bottom)); ++k) {
        const double covered = std::min(bottom, double(k + 1)) - std::max(top, double(k));
        if (covered <= 0) continue;
        out.append({k / r, 1.0 / r, std::min(1.0, covered)});
    }
    return out;
}

QColor barColour(const QColor& accent, const QColor& background, double coverage)
{
    const double a = accent.alphaF() * std::clamp(coverage, 0.0, 1.0);
    if (background.alpha() < 255) {
        QColor over = accent;
        over.setAlphaF(float(a));
        return over;
    }
    // Linear blend per channel: with a at 0.5, an accent channel of 1 over 0 gives 0.5; with a at
    // 0 the background comes back unchanged.
    const auto mix = [a](float over, float under) { return float(over * a + under * (1 - a)); };
    return QColor::fromRgbF(mix(accent.redF(), background.redF()), mix(accent.greenF(), background.greenF()),
                            mix(accent.blueF(), background.blueF()));
}

} // namespace HelperModelDropBar

} // namespace tolvane
