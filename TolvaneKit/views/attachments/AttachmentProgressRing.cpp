/*
 * Paints a send's progress as an arc and decides when that arc may turn. Progress, surface flags,
 * visibility and the gate's state all feed `syncSpin`, which registers the ring with the gate's
 * shared ticker or takes it off. No spinning flag is kept here: `isSpinning` asks the ticker, and
 * painting passes that answer on with the clock's time.
 */
#include "TolvaneKit/views/attachments/AttachmentProgressRing.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/WorkingFrameTicker.h"
#include "TolvaneKit/components/WorkingLayers.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/attachments/AttachmentChipGeometry.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"

#include <QtGui/QPainter>

#include <cmath>

namespace tolvane {

AttachmentProgressRing::AttachmentProgressRing(Clock* clock, WorkingAnimationGate* gate, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock ? clock : Clock::system())
    , m_gate(gate)
{
    setFixedSize(sizeHint());
    // Clicks pass through the ring to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_gate) connect(m_gate, &WorkingAnimationGate::activeChanged, this, [this] { syncSpin(); });
    set(0, false, false);
}

double AttachmentProgressRing::arcFraction(double progress, bool indeterminate, bool failed)
{
    if (failed) return 1;
    if (indeterminate) return 0.3;
    if (!std::isfinite(progress)) progress = 0;
    return std::clamp(progress, 0.02, 1.0);
}

void AttachmentProgressRing::set(double progress, bool indeterminate, bool failed)
{
    m_progress = progress;
    m_indeterminate = indeterminate;
    m_failed = failed;
    setAccessibleName(failed ? QStringLiteral("Send failed") : QStringLiteral("Sending"));
    setAccessibleDescription(failed ? QStringLiteral("Failed") : AttachmentChipGeometry::percentText(progress));
    syncSpin();
    update();
}

void AttachmentProgressRing::setSurfaceFlags(bool tabActive, bool chatShown, bool surfaceVisible)
{
    m_tabActive = tabActive;
    m_chatShown = chatShown;
    m_surfaceVisible = surfaceVisible;
    syncSpin();
}

bool AttachmentProgressRing::isSpinning() const { return WorkingFrameTicker::of(m_gate)->isMoving(this); }

void AttachmentProgressRing::syncSpin()
{
    // Every condition must hold; a null gate counts as active. Any new input to this test needs
    // its own call to `syncSpin`, or the ticker keeps the old answer.
    const bool spin = m_indeterminate && !m_failed && isVisible() && m_tabActive && m_chatShown && m_surfaceVisible &&
                      (!m_gate || m_gate->isActive());
    // Registers only on a real change, so repeated progress updates leave the ticker alone.
    if (spin == isSpinning()) return;
    // Every ring turns in the same phase, taken from the wall clock, on the shared beat.
    WorkingFrameTicker::of(m_gate)->setMoving(this, spin);
    update();
}

void AttachmentProgressRing::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    syncSpin();
}

void AttachmentProgressRing::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    syncSpin();
}

void AttachmentProgressRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(0, 0, width(), height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, int(0.28 * 255)));
    p.drawEllipse(whole);

    const QRectF ring = whole.adjusted(padding, padding, -padding, -padding);
    const double fraction = arcFraction(m_progress, m_indeterminate, m_failed);
    const QColor stroke = (m_failed ? RedesignPalette::danger : RedesignPalette::accent).resolve(this);
    WorkingLayers::spinningArc(p, ring, lineWidth, fraction, QColor(255, 255, 255, int(0.35 * 255)), stroke,
                               spinPeriodMs, m_clock->now().toMSecsSinceEpoch(), isSpinning());
}

} // namespace tolvane
