/*
 * Draws a microphone button whose look is derived from the dictation engine on demand, not stored.
 * An engine state change runs `refreshLook`, which updates the labels, the enabled state and the
 * pulse task together. The pulse task only asks for repaints; the opacity itself is worked out
 * from the clock while painting. A tap either stops the engine or builds a start request from the
 * binding's callbacks and hands it to a coordinator that is kept for later starts.
 */
#include "TolvaneKit/views/dictation/ChatDictationButton.h"

#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/SymbolIcon.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/dictation/DictationCaretHint.h"
#include "TolvaneKit/stores/dictation/DictationEngine.h"

#include <QtGui/QPainter>

#include <chrono>
#include <cmath>
#include <numbers>

namespace tolvane {

// Follows one cosine wave per period. At 300 ms the cosine is 0, so eased is 0.5 and the opacity
// is 1 - 0.65 × 0.5 = 0.675; at 600 ms eased is 1 and the opacity 0.35.
double ChatDictationPulse::opacity(qint64 elapsedMs)
{
    // The second modulo keeps a negative elapsed time in range: -100 gives -100 + 1200 = 1100, not
    // a negative phase.
    const qint64 t = ((elapsedMs % periodMs) + periodMs) % periodMs;
    const double eased = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(t) / double(periodMs));
    return 1.0 - (1.0 - lowOpacity) * eased;
}

ChatDictationButton::ChatDictationButton(DictationEngine* engine, Binding binding, QWidget* parent)
    : QAbstractButton(parent)
    , m_engine(engine)
    , m_binding(std::move(binding))
{
    setObjectName(QStringLiteral("chat-dictation"));
    setFixedSize(36, 36);
    setCursor(Qt::PointingHandCursor);
    if (m_engine) connect(m_engine, &DictationEngine::stateChanged, this, &ChatDictationButton::refreshLook);
    connect(this, &QAbstractButton::clicked, this, &ChatDictationButton::tap);
    refreshLook();
}

ChatDictationButton::Look ChatDictationButton::look() const
{
    // Starting is tested first, so it wins should the engine report both states.
    if (m_engine && m_engine->isStarting()) return Look::starting;
    if (m_engine && m_engine->isRecording()) return Look::stop;
    return Look::start;
}

QString ChatDictationButton::symbolOf(Look look)
{
    switch (look) {
    case Look::starting: return QStringLiteral("hourglass");
    case Look::stop: return QStringLiteral("mic.fill");
    case Look::start: break;
    }
    return QStringLiteral("mic");
}

QString ChatDictationButton::labelOf(Look look)
{
    switch (look) {
    case Look::starting: return QStringLiteral("Starting dictation");
    case Look::stop: return QStringLiteral("Stop dictation");
    case Look::start: break;
    }
    return QStringLiteral("Start dictation");
}

void ChatDictationButton::refreshLook()
{
    const Look current = look();
    setAccessibleName(labelOf(current));
    setToolTip(labelOf(current));
    // A disabled button emits no `clicked`, so `tap` cannot start a second dictation while one is
    // starting.
    setEnabled(current != Look::starting);
    syncPulse();
    update();
}

Clock* ChatDictationButton::clock() const
{
    return m_binding.clock ? m_binding.clock : Clock::system();
}

void ChatDictationButton::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion == m_reduceMotion) return;
    m_reduceMotion = reduceMotion;
    syncPulse();
    update();
}

// Uses elapsed time rather than the frame count, so late or skipped frames do not slow the pulse.
double ChatDictationButton::symbolOpacity() const
{
    if (!m_pulsing) return 1.0;
    return ChatDictationPulse::opacity(clock()->uptimeMs() - m_pulseStartMs);
}

void ChatDictationButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    syncPulse();
}

void ChatDictationButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    syncPulse();
}

// Starts or cancels the pulse task to match the current state. `m_pulsing` holds the task's token
// and also serves as the running flag, so repeated calls neither start a second task nor restart
// the wave. Anything that changes one of the conditions below must call this.
void ChatDictationButton::syncPulse()
{
    const bool wanted = look() == Look::stop && !m_reduceMotion && isVisible();
    if (wanted == m_pulsing.has_value()) return;
    if (!wanted) {
        m_pulsing->cancel();
        // Clearing the token is what lets a later call start a new pulse.
        m_pulsing.reset();
        return;
    }
    Clock* timing = clock();
    // Restarting from now makes each pulse begin at full opacity.
    m_pulseStartMs = timing->uptimeMs();
    QPointer<ChatDictationButton> self(this);
    m_pulsing = OwnedTask::start(this, QStringLiteral("dictation pulse"), [self, timing](CancellationToken token) -> QCoro::Task<void> {
        while (true) {
            if (!self) co_return;
            ++self->m_pulseFrames;
            self->update();
            auto wait = timing->sleepFor(ChatDictationPulse::frameMs, token);
            co_await std::move(wait);
            // Ends the loop once `syncPulse` has cancelled the token, before another frame is
            // counted.
            token.throwIfCancelled();
        }
    });
}

void ChatDictationButton::tap()
{
    // Comes before the engine check and the text read, so directly connected slots can bring the
    // text up to date first. It is also emitted for a tap that stops dictation.
    Q_EMIT aboutToStart();
    if (!m_engine) return;
    if (m_engine->isRecording()) {
        m_engine->stop();
        return;
    }
    startDictation();
}

void ChatDictationButton::startDictation()
{
    // Read before the text is fetched and the coordinator is made, so the tap time does not
    // include that work.
    const qint64 tappedAt = m_binding.nowNs
                                ? m_binding.nowNs()
                                : qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count());
    const QString startingText = m_binding.text ? m_binding.text() : QString();
    // Made once and parented to the button, which deletes it.
    if (!m_starter) m_starter = new DictationStartCoordinator(m_binding.cache, this);
    DictationStartCoordinator::Request request;
    request.startingText = startingText;
    // The caret is captured against the same snapshot that is sent as the starting text, so the
    // two belong together.
    request.position = DictationCaretHint::capture(startingText);
    // An empty list with a refresh at hand starts from the cached words.
    if (!(m_words.isEmpty() && m_binding.refreshWords)) request.words = m_words;
    request.telemetrySource = QStringLiteral("chat-dictation");
    request.tappedAtNs = tappedAt;
    // Passes the callback itself, not its result, so the text can be read again later, unlike the
    // snapshot above.
    request.currentText = m_binding.text;
    request.onText = m_binding.setText;
    request.refresh = m_binding.refreshWords;
    m_starter->start(m_engine, std::move(request));
}

void ChatDictationButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Look current = look();
    QColor color = current == Look::stop ? QColor(255, 59, 48) : ConsolePalette::accent.resolve(this);
    if (current == Look::stop) color.setAlphaF(float(symbolOpacity()));
    // Converting to QRectF first gives a true centre of (18, 18), so the 18-point glyph spans 9 to
    // 27 on both axes; QRect's integer centre would be (17, 17).
    const QRectF glyph(QRectF(rect()).center() - QPointF(9, 9), QSizeF(18, 18));
    SymbolIcon::paint(p, glyph, symbolOf(current), color);
}

} // namespace tolvane
