/*
 * Draws one picture fitted into the widget and turns wheel, pinch, drag and double-click input
 * into a zoom factor and a shift. The "changed" methods combine the running gesture's total with
 * the settled value the last one left, and the "ended" methods make the result the next starting
 * point. The shift that is drawn is held apart from the logical one, because it may still be
 * easing back to zero when the logical shift is already there. Painting reads only the drawn shift
 * and the current zoom, through imageRect.
 */
#include "TolvaneKit/views/attachments/SessionAttachmentZoomableImage.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tolvane {

SessionAttachmentZoomableImage::SessionAttachmentZoomableImage(QImage image, QString name, QWidget* parent)
    : QWidget(parent)
    , m_image(std::move(image))
    , m_home(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("attachment-zoomable-image"));
    setAccessibleName(name);
    setAccessibleDescription(hint);
    setToolTip(name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(1, 1);
    setAttribute(Qt::WA_AcceptTouchEvents);
    m_home->setDuration(200);
    m_home->setEasingCurve(QEasingCurve::OutCubic);
    // Only the drawn shift follows the animation; the callers have already set the logical shift
    // to zero.
    connect(m_home, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shownOffset = value.toPointF();
        update();
    });
}

QRectF SessionAttachmentZoomableImage::imageRect() const
{
    if (m_image.isNull()) return {};
    // A 400 by 200 picture in a 200 by 200 widget fits as 200 by 100. At zoom 2 it is 400 by 200
    // about the centre, and a shift of (10, 0) moves it 10 points at any zoom.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QSizeF shown = fitted * m_zoom;
    const QPointF centre = QRectF(rect()).center() + m_shownOffset;
    return QRectF(centre - QPointF(shown.width() / 2, shown.height() / 2), shown);
}

void SessionAttachmentZoomableImage::magnifyChanged(double magnification)
{
    // The argument is the whole gesture's factor, not a step, so the settled zoom must stay put
    // until magnifyEnded. With 2 settled, a factor of 1.5 gives 3, and a factor of 4 is held at 6.
    m_zoom = std::clamp(magnification * m_settledZoom, minimumZoom, maximumZoom);
    Q_EMIT zoomChanged(m_zoom);
    update();
}

void SessionAttachmentZoomableImage::magnifyEnded()
{
    m_settledZoom = m_zoom;
    // The exact comparison holds because the clamp returns the limit itself for a smaller product.
    if (m_zoom == minimumZoom) {
        m_offset = {};
        m_settledOffset = {};
        animateShiftHome();
    }
}

void SessionAttachmentZoomableImage::panChanged(QPointF translation)
{
    if (m_zoom <= minimumZoom) return;
    m_offset = m_settledOffset + translation;
    // Without the stop, the next tick of a running ease would overwrite the shift the drag sets
    // here.
    m_home->stop();
    m_shownOffset = m_offset;
    update();
}

void SessionAttachmentZoomableImage::panEnded()
{
    m_settledOffset = m_offset;
}

void SessionAttachmentZoomableImage::resetZoom()
{
    m_zoom = minimumZoom;
    m_settledZoom = minimumZoom;
    m_offset = {};
    m_settledOffset = {};
    Q_EMIT zoomChanged(m_zoom);
    animateShiftHome();
}

void SessionAttachmentZoomableImage::animateShiftHome()
{
    m_home->stop();
    // With no shift to ease, or the widget hidden, the drawn shift is dropped at once. The repaint
    // is still needed, since resetZoom relies on this method to show its new zoom.
    if (m_shownOffset.isNull() || !isVisible()) {
        m_shownOffset = {};
        update();
        return;
    }
    m_home->setStartValue(m_shownOffset);
    m_home->setEndValue(QPointF());
    m_home->start();
}

void SessionAttachmentZoomableImage::paintEvent(QPaintEvent*)
{
    if (m_image.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), m_image);
}

void SessionAttachmentZoomableImage::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) return QWidget::wheelEvent(event);
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return event->accept();
    // Each wheel event is a complete gesture and settles at once. Two notches up from zoom 1 give
    // 1.25 * 1.25, about 1.56.
    magnifyChanged(std::pow(wheelStep, notches));
    magnifyEnded();
    event->accept();
}

void SessionAttachmentZoomableImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_dragging = false;
    m_pressAt = event->position();
    event->accept();
}

void SessionAttachmentZoomableImage::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) return QWidget::mouseMoveEvent(event);
    const QPointF translation = event->position() - m_pressAt;
    // The threshold counts only until the drag begins, so moving back close to the press point
    // still pans.
    if (!m_dragging && std::hypot(translation.x(), translation.y()) < dragThreshold) return;
    m_dragging = true;
    setCursor(m_zoom > minimumZoom ? Qt::ClosedHandCursor : Qt::ArrowCursor);
    panChanged(translation);
    event->accept();
}

void SessionAttachmentZoomableImage::mouseReleaseEvent(QMouseEvent* event)
{
    // The release after a double-click finds no press recorded, as Qt sends the double-click in
    // place of the second press.
    if (event->button() != Qt::LeftButton || !m_pressed) return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    if (m_dragging) panEnded();
    m_dragging = false;
    unsetCursor();
    event->accept();
}

void SessionAttachmentZoomableImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    resetZoom();
    event->accept();
}

bool SessionAttachmentZoomableImage::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        // The touchpad's pinch: increments of the magnification, from begin to end.
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture: m_pinch = 1; break;
        case Qt::ZoomNativeGesture:
            // Increments are multiplied up: 0.1 and then 0.2 make 1.1 * 1.2 = 1.32 times the
            // settled zoom.
            m_pinch *= 1 + gesture->value();
            magnifyChanged(m_pinch);
            break;
        case Qt::EndNativeGesture:
            if (m_pinch != 1) magnifyEnded();
            m_pinch = 1;
            break;
        default: break;
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace tolvane
