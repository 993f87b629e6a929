/*
 * Draws the part of the newest frame that the zoom state selects, and turns pointer, wheel,
 * gesture and key events into either a new zoom state or a message on the stream. Pointer input is
 * caught by an event filter on the viewport, keys by the widget's own handlers. Changes of the
 * state go through `setState`, whose flag decides whether `stateChanged` is emitted: wheel and
 * pinch emit it, adopting and resizing don't.
 */
#include "TolvaneKit/views/computer/ComputerZoomMacView.h"

#include "TolvaneKit/models/computer/ComputerStageInput.h"
#include "TolvaneKit/views/computer/ComputerStreamModel.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <cmath>

namespace tolvane {

namespace {

double zoomViewRound2(double value)
{
    return std::round(value * 100) / 100;
}

} // namespace

ComputerZoomMacView::ComputerZoomMacView(ComputerStreamModel* stream, QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_stream(stream)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The stage paints every pixel itself: no background fill first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents, false);
    viewport()->grabGesture(Qt::PinchGesture);
    // Filters installed last run first, so `eventFilter` sees the viewport's events before the
    // scroll area passes them to handlers such as `mousePressEvent`.
    viewport()->installEventFilter(this);
    setAccessibleName(QStringLiteral("Computer screen"));
    if (stream) connect(stream, &ComputerStreamModel::imageChanged, viewport(), qOverload<>(&QWidget::update));
}

void ComputerZoomMacView::adopt(const ComputerZoomState& state)
{
    if (state == m_state) return;
    setState(state, false);
}

void ComputerZoomMacView::setState(const ComputerZoomState& state, bool tell)
{
    if (state == m_state) return;
    m_state = state;
    viewport()->update();
    if (tell) Q_EMIT stateChanged(m_state);
}

void ComputerZoomMacView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QSize size = viewport()->size();
    // A size without width is skipped, so a stage that isn't laid out yet keeps its zoom. For a
    // real change the state is fitted to the new size without a signal, because the owner didn't
    // ask for it.
    if (size == m_lastViewport || size.width() <= 0) return;
    m_lastViewport = size;
    ComputerZoomState limited = m_state;
    limited.revalidate(QSizeF(size));
    setState(limited, false);
}

void ComputerZoomMacView::paintEvent(QPaintEvent*)
{
    ++m_paints;
    QPainter p(viewport());
    const QRect target = viewport()->rect();
    const QImage* image = m_stream ? &m_stream->currentImage() : nullptr;
    const QSizeF content = m_state.contentSize(QSizeF(target.size()));
    // Black has to be painted here: with the opaque attributes set, Qt clears nothing first, and
    // old pixels would stay. The size check also guards the divisions below.
    if (!image || image->isNull() || content.width() <= 0 || content.height() <= 0) {
        p.fillRect(target, Qt::black);
        return;
    }
    // The visible part of the zoomed content, in the image's pixels.
    const double sx = image->width() / content.width();
    const double sy = image->height() / content.height();
    // With an image 3200 pixels wide and content 1600 wide, sx is 2, so an offset of 100 in a
    // viewport 800 wide reads 1600 image pixels starting at x 200.
    const QRectF source(m_state.offsetX * sx, m_state.offsetY * sy, target.width() * sx, target.height() * sy);
    // Frames are smoothed below scale 2; from 2 upwards the image's pixels are drawn with hard
    // edges.
    p.setRenderHint(QPainter::SmoothPixmapTransform, m_state.scale < 2.0);
    p.drawImage(QRectF(target), *image, source);
}

bool ComputerZoomMacView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != viewport()) return QAbstractScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheelEvent = static_cast<QWheelEvent*>(event);
        // Each path of `wheel` returns true, so the event is accepted and doesn't travel on to a
        // scroll area around the stage.
        if (wheel(wheelEvent->position(), wheelEvent->pixelDelta(), wheelEvent->angleDelta(), wheelEvent->modifiers()))
            wheelEvent->accept();
        else
            wheelEvent->ignore();
        return true;
    }
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() != Qt::ZoomNativeGesture) return false;
        pinch(gesture->position(), gesture->value());
        return true;
    }
    case QEvent::MouseButtonPress:
    // Qt delivers the second press of a double click as this type instead of a press. Handling
    // both makes a double click reach the page as two clicks.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The focus is taken before the control check, so a press gives the stage the keyboard
        // whoever is in control and whichever button was used.
        setFocus(Qt::MouseFocusReason);
        if (!m_humanInControl || mouse->button() != Qt::LeftButton || !m_stream) return false;
        const ComputerPagePoint at = m_state.pagePoint(mouse->position(), viewportSize());
        m_stream->sendClick(at.x, at.y);
        return true;
    }
    default: return false;
    }
}

bool ComputerZoomMacView::wheel(const QPointF& viewPoint, const QPoint& pixelDelta, const QPoint& angleDelta,
                                Qt::KeyboardModifiers modifiers)
{
    const QPointF delta = pixelDelta.isNull() ? QPointF(angleDelta) : QPointF(pixelDelta);
    const QSizeF viewport = viewportSize();
    if (modifiers & Qt::ControlModifier) {
        // Zooming prefers the angle, the reverse of the choice for `delta`. An angle of 120 is one
        // notch and gives a step of 0.1, so scale 2 goes to 2.2; without an angle, 12 pixels count
        // as a notch.
        const double notches = (angleDelta.isNull() ? pixelDelta.y() / 12.0 : angleDelta.y() / 120.0);
        // A purely sideways turn with Ctrl held zooms nothing but is still used up, so it never
        // scrolls the page by accident.
        if (notches == 0) return true;
        pinch(viewPoint, 0.1 * notches);
        return true;
    }
    if ((modifiers & Qt::AltModifier) && m_state.isZoomed()) {
        // Alt may turn the wheel sideways; either way the picture pans.
        ComputerZoomState next = m_state;
        // Negated because a positive wheel y means scrolling up, while a larger `offsetY` shows a
        // lower part of the picture. This branch comes before the control check, so Alt pans
        // locally instead of scrolling the remote page.
        next.pan(-delta, viewport);
        setState(next, true);
        return true;
    }
    if (m_humanInControl) {
        const QPoint sent = ComputerStageInput::scrollDelta(delta);
        if (!sent.isNull() && m_stream) m_stream->sendScroll(sent.x(), sent.y());
        return true;
    }
    ComputerZoomState next = m_state;
    next.pan(-delta, viewport);
    setState(next, true);
    return true;
}

void ComputerZoomMacView::pinch(const QPointF& viewPoint, double magnification)
{
    if (!std::isfinite(magnification)) return;
    ComputerZoomState next = m_state;
    // The magnification is relative to the present scale: a step of 0.05 at scale 1.33 gives
    // 1.3965, which is rounded to 1.4.
    next.zoomTo(zoomViewRound2(m_state.scale * (1 + magnification)), viewPoint, viewportSize());
    setState(next, true);
}

bool ComputerZoomMacView::event(QEvent* event)
{
    // Tab and Backtab are the remote page's while the owner is in control, not the focus chain's.
    if (event->type() == QEvent::KeyPress && m_humanInControl) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // This must happen here, since QWidget::event would use Tab to move the focus before
            // `keyPressEvent` is called. If no action comes of the key, it falls through to that
            // normal handling.
            if (sendKey(key)) return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool ComputerZoomMacView::sendKey(QKeyEvent* event)
{
    if (!m_humanInControl || !m_stream) return false;
    const std::optional<ComputerTypingAction> action = ComputerStageInput::actionForKey(event->key(), event->text(), event->modifiers());
    // A key without an action is left unaccepted, and `keyPressEvent` then ignores it so that the
    // parent widget can have it.
    if (!action) return false;
    if (action->kind == ComputerTypingAction::Case::key) m_stream->sendKey(action->text);
    else m_stream->sendKeys(action->text);
    event->accept();
    return true;
}

void ComputerZoomMacView::keyPressEvent(QKeyEvent* event)
{
    if (sendKey(event)) return;
    event->ignore();
}

void ComputerZoomMacView::mousePressEvent(QMouseEvent* event)
{
    event->ignore();
}

void ComputerZoomMacView::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

} // namespace tolvane
