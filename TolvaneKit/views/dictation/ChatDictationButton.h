#pragma once
// The composer's microphone button ("chat-dictation"): "Start dictation"
// (mic, accent), "Starting dictation" (hourglass, disabled) or "Stop
// dictation" (filled mic, red), from the engine's state. A tap emits
// `aboutToStart` first (the composer writes pending typing into its text),
// then stops a recording engine, or starts dictation through the
// coordinator with the composer's text, the caret it last reported and the
// words at hand, refreshing the owner's words beside it.
//
// While recording (and shown) the filled microphone pulses: its opacity
// falls to 0.35 and rises again every 1.2 s, eased, timed on the injected
// clock. With Reduce Motion it holds still at full opacity.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/dictation/DictationWord.h"
#include "TolvaneKit/stores/dictation/DictationStartCoordinator.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class Clock;
class DictationEngine;

namespace ChatDictationPulse {
inline constexpr qint64 periodMs = 1200;
inline constexpr qint64 frameMs = 33;
inline constexpr double lowOpacity = 0.35;
/// The symbol's opacity `elapsedMs` after the pulse began: 1 at each whole
/// period, 0.35 half-way, eased in and out.
double opacity(qint64 elapsedMs);
} // namespace ChatDictationPulse

class DictationWordsCache;

class ChatDictationButton final : public QAbstractButton {
    Q_OBJECT
public:
    struct Binding {
        /// The composer's text now, and how dictation writes it.
        std::function<QString()> text;
        std::function<void(const QString&)> setText;
        /// The words cache the coordinator starts from and saves to; may be null.
        DictationWordsCache* cache = nullptr;
        /// Loads the owner's word list; empty: no refresh.
        DictationStartCoordinator::Refresh refreshWords;
        /// Monotonic nanoseconds of a tap (default: a steady clock).
        std::function<qint64()> nowNs;
        /// Times the recording pulse; null: the system clock.
        Clock* clock = nullptr;
    };

    enum class Look { start, starting, stop };

    ChatDictationButton(DictationEngine* engine, Binding binding, QWidget* parent = nullptr);

    void setWords(const QList<DictationWord>& words) { m_words = words; }
    const QList<DictationWord>& words() const { return m_words; }
    Look look() const;
    /// The coordinator, made on first start.
    DictationStartCoordinator* coordinator() const { return m_starter; }
    /// "mic", "hourglass" or "mic.fill".
    static QString symbolOf(Look look);
    static QString labelOf(Look look);

    void setReduceMotion(bool reduceMotion);
    bool reduceMotion() const { return m_reduceMotion; }
    /// The recording symbol pulses now (recording, shown, motion allowed).
    bool isPulsing() const { return m_pulsing.has_value(); }
    /// The opacity the symbol is drawn with now.
    double symbolOpacity() const;
    /// Pulse frames drawn so far (tests count ticks).
    int pulseFrames() const { return m_pulseFrames; }

    QSize sizeHint() const override { return {36, 36}; }

Q_SIGNALS:
    /// Emitted at every tap before anything else.
    void aboutToStart();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void tap();
    void startDictation();
    void refreshLook();
    void syncPulse();
    Clock* clock() const;

    QPointer<DictationEngine> m_engine;
    Binding m_binding;
    QList<DictationWord> m_words;
    DictationStartCoordinator* m_starter = nullptr;
    bool m_reduceMotion = false;
    std::optional<CancellationToken> m_pulsing;
    qint64 m_pulseStartMs = 0;
    int m_pulseFrames = 0;
};

} // namespace tolvane
