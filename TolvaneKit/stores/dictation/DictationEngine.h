#pragma once
// Speech to text into the composer: the observable state a dictation button
// and level meter show (starting, recording, the microphone's level 0...1,
// the last failure text) and the three calls they make. The recogniser
// behind it is a strategy of the subclass. Main thread only.

#include "TolvaneKit/models/dictation/DictationWord.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <utility>

namespace tolvane {

/// Where in the composer text dictated words go: the caret and selection the
/// composer last reported for exactly this text (UTF-16 offsets).
struct DictationStartPosition {
    QString text;
    std::optional<int> caret;
    std::optional<std::pair<int, int>> selection;
    bool operator==(const DictationStartPosition&) const = default;
};

class DictationEngine : public QObject {
    Q_OBJECT
public:
    struct Start {
        QString startingText;
        std::optional<DictationStartPosition> position;
        QList<DictationWord> words;
        QString telemetrySource;
        /// Monotonic time of the tap, nanoseconds.
        qint64 tappedAtNs = 0;
        /// Reads the composer's text now; writes the text with the transcript merged in.
        std::function<QString()> currentText;
        std::function<void(const QString&)> onText;
    };

    using QObject::QObject;
    ~DictationEngine() override = default;

    bool isStarting() const { return m_starting; }
    bool isRecording() const { return m_recording; }
    double inputLevel() const { return m_level; }
    const std::optional<QString>& errorMessage() const { return m_error; }
    const QList<DictationWord>& words() const { return m_words; }
    quint64 startGeneration() const { return m_generation; }

    /// Ignored while starting or recording. Otherwise a new generation: the
    /// error is cleared, `isStarting` set, and the subclass begins.
    void start(Start request);
    /// Stops listening and resets the recording state.
    virtual void stop();
    /// Replaces the custom words (nothing when equal) for the running transcript.
    void updateWords(const QList<DictationWord>& words);

Q_SIGNALS:
    /// Starting, recording or the error changed.
    void stateChanged();
    void inputLevelChanged(double level);

protected:
    /// Begins recording for the current generation; report with the setters.
    virtual void begin(quint64 generation, const Start& request) = 0;
    void setStarting(bool starting);
    void setRecording(bool recording);
    void setInputLevel(double level);
    void setErrorMessage(std::optional<QString> error);

private:
    bool m_starting = false;
    bool m_recording = false;
    double m_level = 0;
    std::optional<QString> m_error;
    QList<DictationWord> m_words;
    quint64 m_generation = 0;
};

/// The engine until the desktop has a recogniser: every start fails on the
/// next turn of the event loop with `unavailableMessage` (one line under the
/// composer) and one log line.
class StandInDictationEngine final : public DictationEngine {
    Q_OBJECT
public:
    static inline const QString unavailableMessage =
        QStringLiteral("Dictation is not available on this computer yet.");
    using DictationEngine::DictationEngine;

protected:
    void begin(quint64 generation, const Start& request) override;
};

} // namespace tolvane
