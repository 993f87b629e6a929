#include "TolvaneKit/views/attachments/AttachmentProgressRing.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/models/attachments/AttachmentChipGeometry.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>

#include <cmath>

namespace tolvane {

AttachmentProgressRing::AttachmentProgressRing(Clock* clock, WorkingAnimationGate* gate, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock ? clock : Clock::system())
    , m_gate(gate)
    , m_spin(new QVariantAnimation(this))
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(1.0);
    m_spin->setDuration(spinPeriodMs);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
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

bool AttachmentProgressRing::isSpinning() const
{
    return m_spin->state() == QAbstractAnimation::Running;
}

void AttachmentProgressRing::syncSpin()
{
    const bool spin = m_indeterminate && !m_failed && isVisible() && m_tabActive && m_chatShown && m_surfaceVisible &&
                      (!m_gate || m_gate->isActive());
    if (spin == isSpinning()) return;
    if (spin) {
        m_spin->start();
        // Every ring turns in the same phase, taken from the wall clock.
        m_spin->setCurrentTime(int(m_clock->now().toMSecsSinceEpoch() % spinPeriodMs));
    } else {
        // The arc stays where it is.
        m_spin->pause();
    }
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

    const double inset = padding + lineWidth / 2.0;
    const QRectF circle = whole.adjusted(inset, inset, -inset, -inset);
    p.setBrush(Qt::NoBrush);
    QPen track(QColor(255, 255, 255, int(0.35 * 255)), lineWidth, Qt::SolidLine, Qt::FlatCap);
    p.setPen(track);
    p.drawEllipse(circle);

    const double fraction = arcFraction(m_progress, m_indeterminate, m_failed);
    QPen arc((m_failed ? RedesignPalette::danger : RedesignPalette::accent).resolve(this), lineWidth, Qt::SolidLine,
             Qt::RoundCap);
    p.setPen(arc);
    // Qt's angles run counter-clockwise from three o'clock in 1/16 degree:
    // start at the top and sweep clockwise.
    double start = 90;
    if (m_indeterminate && !m_failed) start -= 360 * m_spin->currentValue().toDouble();
    p.drawArc(circle, int(start * 16), int(-fraction * 360 * 16));
}

} // namespace tolvane
