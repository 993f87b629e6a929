/*
 * Keeps a thin sweeping line up to date by handing its host a fresh painter and a moving flag
 * whenever running, the gate or the appearance changes.
 */
#include "TolvaneKit/views/chat/SweepLine.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/WorkingLayers.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"

namespace tolvane {

SweepLine::SweepLine(QWidget* parent, Clock* clock, WorkingAnimationGate* gate)
    : WorkingLayerHost(clock, gate, parent)
    , m_gateWatch(gate)
{
    setObjectName(QStringLiteral("send-sweep"));
    setFixedHeight(3);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (gate) connect(gate, &WorkingAnimationGate::activeChanged, this, [this] { sync(); });
    Appearance::follow(this, [this] { sync(); });
    sync();
}

void SweepLine::setRunning(bool running)
{
    if (m_running == running) return;
    m_running = running;
    sync();
}

void SweepLine::sync()
{
    const ColorScheme scheme = Appearance::of(this);
    const QColor track = RedesignPalette::line.resolve(scheme);
    const QColor bar = RedesignPalette::accent.resolve(scheme);
    // No gate counts as an active one, and so does a gate that was destroyed, since the pointer
    // then reads as null.
    const bool moves = m_running && (!m_gateWatch || m_gateWatch->isActive());
    // The painter captures colours resolved for one scheme, so the key names the scheme and
    // differs between dark and light.
    setContent(QStringLiteral("sweep-") + (scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light")),
               moves, [track, bar](QPainter& painter, const QRectF& rect, qint64 wallMs, bool animated) {
                   WorkingLayers::sweepTrack(painter, rect, track, bar, barFraction, legMs, wallMs, animated);
               });
}

} // namespace tolvane
