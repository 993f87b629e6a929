#pragma once
// The composer's microphone button ("chat-dictation"): "Start dictation"
// (mic, accent), "Starting dictation" (hourglass, disabled) or "Stop
// dictation" (filled mic, red), from the engine's state. A tap emits
// `aboutToStart` first (the composer writes pending typing into its text),
// then stops a recording engine, or starts dictation through the
// coordinator with the composer's text, the caret it last reported and the
// words at hand, refreshing the owner's words beside it.

#include "TolvaneKit/models/dictation/DictationWord.h"
#include "TolvaneKit/stores/dictation/DictationStartCoordinator.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

#include <functional>
#include <memory>

namespace tolvane {

class DictationEngine;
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

    QSize sizeHint() const override { return {36, 36}; }

Q_SIGNALS:
    /// Emitted at every tap before anything else.
    void aboutToStart();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tap();
    void startDictation();
    void refreshLook();

    QPointer<DictationEngine> m_engine;
    Binding m_binding;
    QList<DictationWord> m_words;
    DictationStartCoordinator* m_starter = nullptr;
};

} // namespace tolvane
