/*
 * Paints a window-coloured background and, over it, the working tint. A coordinator found on the
 * nearest ancestor that sets one pushes states into `applyCoordinatorState`; `syncLayer` feeds
 * them to the controller, which updates `m_tint`, and `syncTicker` then decides whether frames are
 * needed. Each paint works out the phase for the current time and leaves the ticker once the
 * motion is over. With reduced motion, a separate still strength takes the place of the moving
 * tint.
 */
#include "TolvaneKit/components/WorkingPulseSurface.h"

#include "TolvaneKit/components/SystemColors.h"
#include "TolvaneKit/components/WorkingFrameTicker.h"
#include "TolvaneKit/components/WorkingLayers.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace tolvane {

namespace {
// Dynamic properties set on a root widget and found by walking up the parents, so whole subtrees
// share a value without passing it down.
constexpr const char* kPhaseProperty = "tolvaneWorkingPulsePhase";
constexpr const char* kCoordinatorProperty = "tolvaneWorkingPulseCoordinator";
} // namespace

WorkingPulseSurface::WorkingPulseSurface(std::optional<WorkingPulsePhase> phase, QWidget* parent)
    : QWidget(parent)
    , m_phase(phase)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(Appearance::instance(), &Appearance::changed, this, [this] {
        syncLayer();
        update();
    });
    // The parent is already set at this point, so the walk can find a coordinator above it.
    attach(environmentCoordinator(this));
}

WorkingPulseSurface::~WorkingPulseSurface()
{
    // Otherwise the coordinator would be left with a destroyed surface among its sinks.
    if (m_coordinator) m_coordinator->unregisterSink(this);
}

void WorkingPulseSurface::setPhase(std::optional<WorkingPulsePhase> phase)
{
    m_phase = phase;
    update();
}

void WorkingPulseSurface::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void WorkingPulseSurface::setHorizontalInset(qreal inset)
{
    m_inset = inset;
    update();
}

bool WorkingPulseSurface::dark() const { return Appearance::of(this) == ColorScheme::dark; }

std::optional<WorkingPulsePhase> WorkingPulseSurface::effectivePhase() const
{
    return effectivePhaseAt(m_coordinator ? m_coordinator->now() : 0);
}

// The first source that applies wins: the surface's own phase, a published one with some opacity,
// then the coordinator's tint. A published phase of zero opacity falls through to the coordinator.
// No value means that only the background is painted.
std::optional<WorkingPulsePhase> WorkingPulseSurface::effectivePhaseAt(double now) const
{
    if (m_phase) return m_phase;
    const WorkingPulsePhase published = environmentPhase(this);
    if (published.opacity > 0) return published;
    if (!m_coordinator) return std::nullopt;
    if (m_coordinator->reduceMotion()) {
        // Still amber while the agent works, crossing over in 0.7 s when that changes.
        const double strength = stillStrengthAt(now);
        if (strength <= 0.001) return std::nullopt;
        WorkingPulsePhase amber = WorkingPulseShades::phases(dark())[1];
        // The strength scales the opacity alone, so the colour stays the same while it fades in or
        // out.
        amber.opacity *= strength;
        return amber;
    }
    // Computed for the time given, so a late frame shows the right colour rather than the next
    // step.
    const WorkingPulsePhase phase = m_tint.colorAt(now);
    if (phase.opacity <= 0.001) return std::nullopt;
    return phase;
}

void WorkingPulseSurface::setEnvironmentPhase(QWidget* root, const WorkingPulsePhase& phase)
{
    if (!root) return;
    root->setProperty(kPhaseProperty, QVariantList{phase.red, phase.green, phase.blue, phase.opacity});
    // Updating the root also repaints the surfaces inside it, which read the property again as
    // they paint.
    root->update();
}

// The nearest ancestor with a list of four numbers decides, even when its opacity is 0; a value of
// another length is passed over and the walk goes on.
WorkingPulsePhase WorkingPulseSurface::environmentPhase(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kPhaseProperty);
        if (!value.isValid()) continue;
        const QVariantList parts = value.toList();
        if (parts.size() == 4)
            return {parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble(), parts[3].toDouble()};
    }
    return {};
}

void WorkingPulseSurface::setEnvironmentCoordinator(QWidget* root, WorkingPulseCoordinator* coordinator)
{
    if (!root) return;
    root->setProperty(kCoordinatorProperty, QVariant::fromValue(static_cast<QObject*>(coordinator)));
    // Each surface looks up its own coordinator again, because an ancestor nearer than `root` may
    // set a different one.
    for (WorkingPulseSurface* surface : root->findChildren<WorkingPulseSurface*>())
        surface->attach(environmentCoordinator(surface));
}

WorkingPulseCoordinator* WorkingPulseSurface::environmentCoordinator(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kCoordinatorProperty);
        // A property that holds null still ends the walk, so setting null on a root cuts its
        // subtree off from a coordinator further up.
        if (value.isValid()) return qobject_cast<WorkingPulseCoordinator*>(value.value<QObject*>());
    }
    return nullptr;
}

void WorkingPulseSurface::attach(WorkingPulseCoordinator* coordinator)
{
    if (coordinator == m_coordinator) return;
    if (m_coordinator) m_coordinator->unregisterSink(this);
    // Must come before `m_coordinator` changes: the old gate is what leads to the ticker that
    // holds this surface.
    WorkingFrameTicker::of(m_coordinator ? m_coordinator->gate() : nullptr)->setMoving(this, false);
    m_coordinator = coordinator;
    m_controller.reset(m_tint);
    // A clear still waiting belongs to the old coordinator's fade and must not act on the new
    // tint.
    if (m_fadeClear) m_fadeClear->cancel();
    m_fadeClear.reset();
    if (!coordinator) {
        m_state = {};
        update();
        return;
    }
    coordinator->registerSink(this);
    // Assigned directly, not through `applyCoordinatorState`, so this step starts no crossfade of
    // the still tint.
    m_state = coordinator->currentState();
    syncLayer();
    update();
}

// Moves from `m_stillFrom` to 1 or 0 along a smooth curve, and gives the target itself when no
// change is recorded or the crossfade is over. Going from 0 to 1, a quarter of the way through
// gives 0.15625.
double WorkingPulseSurface::stillStrengthAt(double now) const
{
    const double target = m_state.rawIsWorking ? 1 : 0;
    if (!m_stillChangeAt) return target;
    const double u = (now - *m_stillChangeAt) / WorkingPulseShades::crossfadeSeconds;
    if (u >= 1 || u < 0) return target;
    const double eased = u * u * (3 - 2 * u);
    return m_stillFrom + (target - m_stillFrom) * eased;
}

void WorkingPulseSurface::applyCoordinatorState(const WorkingPulseState& state)
{
    if (m_coordinator && state.rawIsWorking != m_state.rawIsWorking) {
        const double now = m_coordinator->now();
        // Read before the change time and the state are replaced, since it depends on both. A
        // change in mid-crossfade therefore starts from the strength on screen: turning back at
        // 0.5 gives 0.25 halfway to 0, not a jump to 1 first.
        m_stillFrom = stillStrengthAt(now);
        m_stillChangeAt = now;
    }
    m_state = state;
    syncLayer();
    update();
}

void WorkingPulseSurface::syncLayer()
{
    if (!m_coordinator) return;
    const double now = m_coordinator->now();
    // Taken before `apply`, to tell a fade that starts now from one already under way. Calls
    // during the same fade, from a show or an appearance change, leave the waiting task alone and
    // do not restart its delay.
    const bool fadingBefore = m_tint.fade.has_value();
    m_controller.apply(m_tint, m_state, dark(), now);
    if (m_tint.fade && !m_state.isWorking) {
        if (!fadingBefore) {
            if (m_fadeClear) m_fadeClear->cancel();
            Clock* clock = m_coordinator->clock();
            const qint64 ms = qint64(WorkingPulseShades::fadeClearSeconds * 1000);
            m_fadeClear = OwnedTask::start(this, QStringLiteral("pulse fade clear"),
                                           [this, clock, ms](CancellationToken token) -> QCoro::Task<void> {
                                               co_await clock->sleepFor(ms, token);
                                               token.throwIfCancelled();
                                               // The state may have changed during the wait: a
                                               // surface working again, or one whose fade is
                                               // already gone, is left as it is.
                                               if (m_state.isWorking || !m_tint.fade) co_return;
                                               m_tint.fade.reset();
                                               // With the fade gone the tint may have come to rest,
                                               // so the need for frames is judged again.
                                               syncTicker(m_coordinator ? m_coordinator->now() : 0);
                                               update();
                                           });
        }
    } else {
        // Work has resumed or no fade is left, so a pending clear is cancelled before it can end a
        // later fade.
        if (m_fadeClear) m_fadeClear->cancel();
        m_fadeClear.reset();
    }
    syncTicker(now);
}

bool WorkingPulseSurface::isTicking() const
{
    return WorkingFrameTicker::of(m_coordinator ? m_coordinator->gate() : nullptr)->isMoving(this);
}

void WorkingPulseSurface::syncTicker(double now)
{
    if (!m_coordinator) return;
    const bool reduced = m_coordinator->reduceMotion();
    const bool crossing = m_stillChangeAt && now < *m_stillChangeAt + WorkingPulseShades::crossfadeSeconds;
    // A surface with its own phase, or a hidden one, takes no frames. With reduced motion only the
    // crossfade moves: a change at 10.0 s with a crossfade of 0.7 s asks for frames until 10.7 s.
    const bool moves = !m_phase && isVisible() && (reduced ? crossing : m_tint.movesAfter(now));
    WorkingFrameTicker::of(m_coordinator->gate())->setMoving(this, moves);
}

void WorkingPulseSurface::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Hiding took the surface off the ticker, so showing it works out the tint for the present
    // time and joins again if it moves.
    if (m_coordinator) syncLayer();
}

void WorkingPulseSurface::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_coordinator) WorkingFrameTicker::of(m_coordinator->gate())->setMoving(this, false);
}

bool WorkingPulseSurface::event(QEvent* event)
{
    // A surface moved under another view takes that view's coordinator.
    if (event->type() == QEvent::ParentChange) attach(environmentCoordinator(this));
    return QWidget::event(event);
}

void WorkingPulseSurface::paintEvent(QPaintEvent*)
{
    ++m_paints;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QRectF box = QRectF(rect()).adjusted(m_inset, 0, -m_inset, 0);
    if (m_cornerRadius > 0) shape.addRoundedRect(box, m_cornerRadius, m_cornerRadius);
    else shape.addRect(box);
    // The background is laid first because the tint is translucent and blends with it; both use
    // the same shape, so the inset and the corners outside it stay unpainted.
    painter.fillPath(shape, SystemColors::windowBackground.resolve(this));
    const double now = m_coordinator ? m_coordinator->now() : 0;
    if (const auto phase = effectivePhaseAt(now)) WorkingLayers::backgroundPulse(painter, shape, *phase);
    // A tint that has come to rest needs no more frames.
    if (m_coordinator && isTicking()) syncTicker(now);
}

} // namespace tolvane
