/*
 * Paints a round button whose look depends on two independent inputs: whether it is enabled and
 * whether it is busy. setState changes both and runs a timer only while busy; each tick advances a
 * step counter that paintEvent turns into a rotating spinner. Being busy replaces the arrow but
 * does not by itself disable clicks.
 */
#include "TolvaneMac/composer/ComposerSendButton.h"

#include "TolvaneKit/components/RedesignPalette.h"

#include <QtGui/QPainter>
#include <QtCore/QEvent>
#include <QtGui/QPainterPath>

namespace tolvane {

ComposerSendButton::ComposerSendButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("composer-send"));
    setAccessibleName(QStringLiteral("Send"));
    setToolTip(QStringLiteral("Send"));
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setEnabled(false);
}

// The comparison reads the button's own disabled flag because isEnabled() is also false under a
// disabled parent, where a repeated `ready` would look like a change.
void ComposerSendButton::setState(bool ready, bool busy)
{
    // The card asks again at every change of the draft: the same state
    // repaints nothing (the button is see-through, so a repaint would
    // paint the card under it too).
    const bool same = ready == !testAttribute(Qt::WA_ForceDisabled) && busy == m_busy;
    setEnabled(ready);
    if (busy != m_busy) {
        m_busy = busy;
        // An id of 0 means no timer is running. Twelve steps of 80 ms make one turn in 0.96
        // seconds.
        if (busy && !m_spinTimer) m_spinTimer = startTimer(80);
        if (!busy && m_spinTimer) {
            killTimer(m_spinTimer);
            m_spinTimer = 0;
        }
    }
    if (!same) update();
}

bool ComposerSendButton::hitButton(const QPoint& pos) const
{
    const QPointF centre = QRectF(rect()).center();
    const QPointF d = QPointF(pos) - centre;
    // Only the disc takes clicks: (2, 2) gives 648, above 400, and misses, while (20, 1) gives 361
    // and hits.
    return d.x() * d.x() + d.y() * d.y() <= 20.0 * 20.0;
}

void ComposerSendButton::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_spinTimer) {
        m_spinStep = (m_spinStep + 1) % 12;
        update();
    }
}

void ComposerSendButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool ready = isEnabled();
    p.setPen(Qt::NoPen);
    p.setBrush(ready ? RedesignPalette::accent.resolve(this) : RedesignPalette::surface3.resolve(this));
    p.drawEllipse(QRectF(0.5, 0.5, 39, 39));
    const QPointF c(20, 20);
    if (m_busy) {
        const QColor ink = RedesignPalette::accentInk.resolve(this);
        for (int i = 0; i < 12; ++i) {
            QColor tick = ink;
            // At step 0, tick 0 is faintest (0.15) and tick 11 full (1.0); each step moves this
            // pattern one tick clockwise. Adding 12 keeps the remainder from going negative.
            tick.setAlphaF(float(0.15 + 0.85 * (((i - m_spinStep + 12) % 12) / 11.0)));
            p.save();
            p.translate(c);
            p.rotate(i * 30.0);
            p.setPen(QPen(tick, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -5), QPointF(0, -9));
            p.restore();
        }
        return;
    }
    QPen pen(ready ? RedesignPalette::accentInk.resolve(this) : RedesignPalette::dim.resolve(this), 2.6, Qt::SolidLine,
             Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The shaft ends at (20, 12), the point where both strokes of the head meet; these coordinates
    // rely on the fixed 40 by 40 size.
    p.drawLine(QPointF(20, 28), QPointF(20, 12));
    QPainterPath head;
    head.moveTo(13.5, 18.5);
    head.lineTo(20, 12);
    head.lineTo(26.5, 18.5);
    p.drawPath(head);
}

} // namespace tolvane
