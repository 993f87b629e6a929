/*
 * Paints a small level bar and, once tied to an engine, polls that engine's input level into it.
 * Engine state changes set the recording flag, and `syncTicking` turns this flag, the widget's
 * visibility and the engine's presence into one running or cancelled sampling task. Each sample
 * goes through `setLevel`, which repaints only if the picture would change.
 */
#include "TolvaneKit/views/dictation/MicLevelMeter.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/dictation/DictationEngine.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace tolvane {

MicLevelMeter::MicLevelMeter(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mic-level-meter"));
    setFixedSize(meterWidth, meterHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

MicLevelMeter::~MicLevelMeter()
{
    if (m_ticking) m_ticking->cancel();
}

// Half level gives 13 points; 0.05 gives 1.3 and is raised to 2, so a quiet input still shows. NaN
// and both infinities count as 0.
double MicLevelMeter::barHeight(double level)
{
    const double clamped = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
    return std::max(meterHeight * clamped, 2.0);
}

void MicLevelMeter::setLevel(double level)
{
    // The finite test comes first because `std::clamp` would pass NaN through, and NaN never
    // equals the old level, so every sample would repaint.
    const double clamped = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
    if (clamped == m_level) return;
    m_level = clamped;
    // The dot does not follow the level; nothing shows while not recording.
    if (m_recording && !m_reduceMotion) update();
}

void MicLevelMeter::setRecording(bool recording)
{
    if (recording == m_recording) return;
    m_recording = recording;
    update();
    // Must follow the assignment above, because `syncTicking` reads the new flag.
    syncTicking();
}

// Sampling goes on while the dot is shown, so the bar has a current level as soon as motion is
// allowed again.
void MicLevelMeter::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion == m_reduceMotion) return;
    m_reduceMotion = reduceMotion;
    update();
}

void MicLevelMeter::follow(DictationEngine* engine, Clock* clock)
{
    // Drops every connection from the old engine to this meter, so its state changes no longer
    // reach the recording flag.
    if (m_engine) disconnect(m_engine, nullptr, this, nullptr);
    m_engine = engine;
    m_clock = clock;
    if (engine) {
        connect(engine, &DictationEngine::stateChanged, this, [this] {
            if (m_engine) setRecording(m_engine->isRecording());
        });
        // The signal reports only later changes, so an engine already recording has to be read
        // once here.
        setRecording(engine->isRecording());
    }
    syncTicking();
}

void MicLevelMeter::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    syncTicking();
}

void MicLevelMeter::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    syncTicking();
}

void MicLevelMeter::syncTicking()
{
    const bool wanted = m_engine && m_recording && isVisible();
    // The token's presence is the running flag: a call that changes nothing returns here, so there
    // is never a second sampling task.
    if (wanted == m_ticking.has_value()) return;
    if (!wanted) {
        m_ticking->cancel();
        m_ticking.reset();
        return;
    }
    Clock* clock = m_clock ? m_clock : Clock::system();
    QPointer<MicLevelMeter> self(this);
    m_ticking = OwnedTask::start(this, QStringLiteral("mic level meter"), [self, clock](CancellationToken token) -> QCoro::Task<void> {
        while (true) {
            // Checked on each pass because the meter or the engine may have been destroyed during
            // the wait.
            if (!self || !self->m_engine) co_return;
            ++self->m_samples;
            self->setLevel(self->m_engine->inputLevel());
            // A wait of 50 ms gives about 20 samples a second.
            auto wait = clock->sleepFor(sampleIntervalMs, token);
            co_await std::move(wait);
            token.throwIfCancelled();
        }
    });
}

void MicLevelMeter::paintEvent(QPaintEvent*)
{
    if (!m_recording) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF frame(0, 0, meterWidth, meterHeight);
    QColor accent = ConsolePalette::accent.resolve(this);
    QColor track = accent;
    track.setAlphaF(0.18f);
    p.setBrush(track);
    p.drawRoundedRect(frame, meterWidth / 2.0, meterWidth / 2.0);
    p.setBrush(accent);
    if (m_reduceMotion) {
        const QPointF c = frame.center();
        p.drawEllipse(QRectF(c.x() - 2.5, c.y() - 2.5, 5, 5));
        return;
    }
    const double h = barHeight(m_level);
    // Widget y grows downwards, so the bar starts at 26 - h to rest on the bottom: at half level
    // it runs from 13 to 26.
    p.drawRoundedRect(QRectF(0, meterHeight - h, meterWidth, h), meterWidth / 2.0, meterWidth / 2.0);
}

} // namespace tolvane
