/*
 * Animates a ring around a click by sleeping on the clock and repainting about every 16 ms. Each
 * start records a new generation number and launches its own task; an older task sees that the
 * number has moved on and ends, so one task at a time drives the scale and opacity.
 */
#include "TolvaneKit/views/computer/ComputerTapRing.h"

#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>

#include <algorithm>

namespace tolvane {

ComputerTapRing::ComputerTapRing(Clock* clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock ? clock : Clock::system())
{
    setObjectName(QStringLiteral("computer-tap-ring"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // Room for the ring at its largest.
    const int room = int(side * 1.4) + 4;
    resize(room, room);
    hide();
}

void ComputerTapRing::start(const QPointF& location)
{
    m_location = location;
    ++m_starts;
    const int generation = m_starts;
    move(int(location.x() - width() / 2.0), int(location.y() - height() / 2.0));
    setProgress(0);
    show();
    raise();
    QPointer<ComputerTapRing> self(this);
    Clock* clock = m_clock;
    const qint64 began = clock->uptimeMs();
    OwnedTask::start(this, QStringLiteral("tap ring"), [self, clock, began, generation](CancellationToken token) -> QCoro::Task<void> {
        for (;;) {
            QCoro::Task<void> frame = clock->sleepFor(16, token);
            co_await std::move(frame);
            token.throwIfCancelled();
            // The ring may have been destroyed or restarted during the sleep, so this comes before
            // any member is used.
            if (!self || self->m_starts != generation) co_return;
            // Progress follows elapsed time, not a frame count, so late frames do not lengthen the
            // animation.
            const double t = std::min(1.0, double(clock->uptimeMs() - began) / durationMs);
            self->setProgress(t);
            if (t >= 1.0) co_return;
        }
    });
}

void ComputerTapRing::setProgress(double t)
{
    // Halfway, t = 0.5 gives eased 0.75, scale 1.175 and opacity 0.2125.
    const double eased = 1 - (1 - t) * (1 - t);
    m_scale = 0.5 + (1.4 - 0.5) * eased;
    m_opacity = 0.85 * (1 - eased);
    update();
}

void ComputerTapRing::paintEvent(QPaintEvent*)
{
    // The widget is not hidden at the end; it simply paints nothing.
    if (m_opacity <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const double d = side * m_scale;
    const double pen = 2.5;
    p.setPen(QPen(RedesignPalette::accent.resolve(this), pen));
    p.setBrush(Qt::NoBrush);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // The pen straddles the path, so half its width comes off the radius: at scale 1 the path is
    // at 12.75 and the outer edge at 14.
    p.drawEllipse(centre, d / 2 - pen / 2, d / 2 - pen / 2);
}

} // namespace tolvane
