/*
 * Turns mouse and key input into resize signals and never resizes anything itself. A left press
 * records the starting point, moves past a small threshold report offsets from it, and the release
 * reports the final offset with a speed. The timer started in the constructor serves only for
 * differences between two readings.
 */
#include "TolvaneMac/composer/ComposerGrabHandle.h"

#include "TolvaneKit/components/RedesignPalette.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace tolvane {

ComposerGrabHandle::ComposerGrabHandle(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("composer-grab-handle"));
    setAccessibleName(QStringLiteral("Resize message box"));
    setFixedHeight(22);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::SizeVerCursor);
    setFocusPolicy(Qt::TabFocus);
    m_timer.start();
}

void ComposerGrabHandle::setStateName(const QString& name)
{
    setAccessibleDescription(name);
}

void ComposerGrabHandle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = RedesignPalette::muted.resolve(this);
    fill.setAlphaF(0.48f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(width() / 2.0 - 18, 6, 36, 5), 2.5, 2.5);
}

void ComposerGrabHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_dragging = false;
    // Global coordinates keep the offset right even if the handle itself moves while the composer
    // is resized.
    m_startY = event->globalPosition().y();
    m_lastOffset = 0;
    m_velocity = 0;
    m_lastMs = m_timer.elapsed();
    event->accept();
}

void ComposerGrabHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) return;
    const double offset = event->globalPosition().y() - m_startY;
    // The threshold applies only until the drag starts; after that, even an offset back at 0 is
    // reported.
    if (!m_dragging && std::abs(offset) < 3) return;
    m_dragging = true;
    const qint64 now = m_timer.elapsed();
    // Speed over the latest step: from -10 to -18 in 16 ms is -500. Two moves within one
    // millisecond keep the earlier speed, which avoids dividing by zero.
    if (now > m_lastMs) m_velocity = (offset - m_lastOffset) * 1000.0 / double(now - m_lastMs);
    m_lastOffset = offset;
    m_lastMs = now;
    Q_EMIT dragged(offset);
}

void ComposerGrabHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed) return;
    m_pressed = false;
    // A press that never became a drag emits nothing.
    if (!m_dragging) return;
    m_dragging = false;
    const double offset = event->globalPosition().y() - m_startY;
    // A pause before the release means no flick.
    const double velocity = m_timer.elapsed() - m_lastMs > 100 ? 0 : m_velocity;
    // Receivers see the live translation return to 0 before the final offset and speed arrive, so
    // the order of these two signals matters.
    Q_EMIT dragged(0);
    Q_EMIT released(offset, velocity);
}

void ComposerGrabHandle::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up) Q_EMIT stepped(true);
    else if (event->key() == Qt::Key_Down) Q_EMIT stepped(false);
    else return QWidget::keyPressEvent(event);
}

} // namespace tolvane
