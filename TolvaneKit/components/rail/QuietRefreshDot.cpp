/*
 * Shows a small pulsing dot once a refresh has lasted longer than a delay. `setRefreshing` starts
 * a cancellable wait, and only its end calls `setShown(true)`, so a shorter refresh leaves no
 * trace. Until then the widget keeps its place and paints nothing. Changes to the shown state, the
 * motion settings or the widget's visibility lead to `updateTicking`, which tells the shared
 * ticker whether to repaint the dot.
 */
#include "TolvaneKit/components/rail/QuietRefreshDot.h"

#include "TolvaneKit/components/WorkingFrameTicker.h"
#include "TolvaneKit/components/WorkingLayers.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace tolvane {

namespace QuietRefreshDotLook {

QColor color(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(155, 154, 148) : QColor(107, 106, 100);
}

double pulseOpacity(qint64 wallMs) { return WorkingLayers::opacityPulse(lowOpacity, pulseHalfMs, wallMs); }

// Reduced motion is tested first, so it gives the steady low opacity even while the animation is
// inactive; inactivity alone gives full opacity.
double opacity(bool reduceMotion, bool animationActive, qint64 wallMs)
{
    if (reduceMotion) return lowOpacity;
    if (!animationActive) return 1.0;
    return pulseOpacity(wallMs);
}

void paint(QPainter& painter, const QRectF& rect, ColorScheme scheme, double opacity)
{
    QColor c = color(scheme);
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    // The alpha already carries the opacity, so the helper's own pulse is switched off and its
    // time is a plain 0.
    WorkingLayers::pulsingDot(painter, rect, c, lowOpacity, pulseHalfMs, 0, false);
}

} // namespace QuietRefreshDotLook

QuietRefreshDot::QuietRefreshDot(Clock& clock, bool reduceMotion, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_reduceMotion(reduceMotion)
{
    setObjectName(QStringLiteral("rail-quiet-refresh-dot"));
    setFixedSize(QuietRefreshDotLook::size, QuietRefreshDotLook::size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Appearance::follow(this, [this] { update(); });
}

void QuietRefreshDot::setRefreshing(bool refreshing)
{
    // A repeated `true` must not reach the cancel below, or frequent calls would keep restarting
    // the delay.
    if (refreshing == m_refreshing) return;
    m_refreshing = refreshing;
    m_wait.cancel();
    if (!refreshing) {
        setShown(false);
        return;
    }
    // The previous token was cancelled above, so the new wait needs one of its own.
    m_wait = CancellationToken();
    Clock* clock = &m_clock;
    OwnedTask::start(
        this, QStringLiteral("quiet refresh delay"),
        [this, clock](CancellationToken token) -> QCoro::Task<void> {
            co_await clock->sleepFor(QuietRefreshDotLook::appearDelayMs, token);
            // Checked again after the sleep, so a cancel that came in the meantime cannot bring up
            // the dot.
            token.throwIfCancelled();
            setShown(true);
        },
        m_wait);
}

void QuietRefreshDot::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    updateTicking();
    update();
}

void QuietRefreshDot::setAnimationActive(bool active)
{
    m_animationActive = active;
    updateTicking();
    update();
}

double QuietRefreshDot::currentOpacity() const
{
    if (!m_shown) return 0;
    return QuietRefreshDotLook::opacity(m_reduceMotion, m_animationActive, m_clock.now().toMSecsSinceEpoch());
}

bool QuietRefreshDot::isPulsing() const { return m_shown && !m_reduceMotion && m_animationActive; }

void QuietRefreshDot::setShown(bool shown)
{
    if (shown == m_shown) return;
    m_shown = shown;
    setAccessibleName(shown ? QStringLiteral("Refreshing sessions") : QString());
    updateTicking();
    update();
    // Emitted last, so listeners find the name and the ticking already up to date.
    Q_EMIT shownChanged(shown);
}

void QuietRefreshDot::updateTicking()
{
    // The shared working beat repaints it while it pulses on screen.
    WorkingFrameTicker::of(nullptr)->setMoving(this, isPulsing() && isVisible());
}

void QuietRefreshDot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateTicking();
}

void QuietRefreshDot::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateTicking();
}

void QuietRefreshDot::paintEvent(QPaintEvent*)
{
    if (!m_shown) return;
    QPainter painter(this);
    QuietRefreshDotLook::paint(painter, QRectF(rect()), Appearance::of(this), currentOpacity());
}

} // namespace tolvane
