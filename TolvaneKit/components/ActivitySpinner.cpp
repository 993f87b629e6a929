/*
 * Shows a ring of spokes that seems to turn because the shades move round while the lines stay
 * still. `resizeEvent()` computes the lines and the pen width, `preparePens()` puts shade and
 * width into pens, and the timer just advances `m_step` and asks for a repaint. Show, hide and
 * window activation events go through `updateTimer()`, which decides whether the timer runs.
 */
#include "TolvaneKit/components/ActivitySpinner.h"

#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tolvane {

// The step is at least 1 ms, because a zero-interval timer would fire on every pass of the event
// loop.
ActivitySpinner::ActivitySpinner(QWidget* parent, int diameter, int stepMs)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_stepMs(std::max(1, stepMs))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Appearance::follow(this, [this] { applyAppearance(); });
}

void ActivitySpinner::applyAppearance()
{
    preparePens();
    update();
}

void ActivitySpinner::preparePens()
{
    const QColor base = SystemColors::primary.resolve(this);
    for (int i = 0; i < kSpokes; ++i) {
        QColor shade = base;
        // Runs from 0.15 + 0.65 = 0.80 for the current step down to about 0.20 for the spoke
        // furthest behind, so none vanishes.
        shade.setAlphaF(float(0.15 + 0.65 * double(kSpokes - i) / kSpokes));
        QPen pen(shade, m_lineWidth);
        pen.setCapStyle(Qt::RoundCap);
        m_pens[size_t(i)] = pen;
    }
}

void ActivitySpinner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const qreal side = std::min(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2 - 0.5;
    const qreal inner = outer * 0.5;
    m_lineWidth = std::max<qreal>(1.2, side / 11);
    for (int i = 0; i < kSpokes; ++i) {
        // The quarter turn subtracted puts spoke 0 at the top; as y grows downwards, the rest
        // follow clockwise.
        const double angle = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        m_spokes[size_t(i)] = QLineF(centre + direction * inner, centre + direction * outer);
    }
    preparePens();
}

void ActivitySpinner::updateTimer()
{
    const bool turns = isVisible() && isActiveWindow();
    // A running timer is left alone, since restarting it would delay the next step. `m_step`
    // survives a stop, so the turn resumes where it was.
    if (turns && !m_timer.isActive()) m_timer.start(m_stepMs, Qt::CoarseTimer, this);
    else if (!turns) m_timer.stop();
}

void ActivitySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void ActivitySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

bool ActivitySpinner::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The window's activation reaches its visible children as these two events.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) updateTimer();
    return handled;
}

void ActivitySpinner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) return QWidget::timerEvent(event);
    m_step = (m_step + 1) % kSpokes;
    update();
}

// At step 2, spoke 2 takes pen 0, spoke 1 pen 1 and spoke 3 pen 11, the faintest; adding `kSpokes`
// keeps the index from going negative.
void ActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pens and spokes are prepared beforehand; a frame only picks them.
    for (int i = 0; i < kSpokes; ++i) {
        // The brightest spoke is the current step; the others fade behind it.
        painter.setPen(m_pens[size_t((m_step - i + kSpokes) % kSpokes)]);
        painter.drawLine(m_spokes[size_t(i)]);
    }
}

} // namespace tolvane
