#pragma once
// Speech to text into the composer: the observable state a dictation button
// and level meter show (starting, recording, the microphone's level 0...1,
// the last failure text) and the calls they make.
//
// A start asks the driver for the speech and microphone permissions (on the
// next turn of the event loop), opens the audio, runs a recognition task and
// feeds every result into a `DictationTranscript` whose text goes back to the
// composer through the start's callback, with the caret published through
// `DictationCaretHint`. A final result starts the next task (a new epoch);
// results of an older start generation or task epoch are dropped. Each start
// that succeeds or fails records one "dictation_start" perf event. Stop,
// failure and destruction release the audio input. Main thread only.
//
// A subclass may replace the whole begin (permission step and audio) by
// overriding `begin`; the stand-in below does.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/dictation/DictationTranscript.h"
#include "TolvaneKit/models/dictation/DictationWord.h"
#include "TolvaneKit/platform/DictationDriver.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tolvane {

class InteractionRecorder;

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
        /// Monotonic time of the tap, nanoseconds (`DictationCaretHint::uptimeNs`).
        qint64 tappedAtNs = 0;
        /// Reads the composer's text now; writes the text with the transcript merged in.
        std::function<QString()> currentText;
        std::function<void(const QString&)> onText;
    };

    static inline const QString speechPermissionMessage =
        QStringLiteral("Speech recognition permission is required for dictation.");
    static inline const QString microphonePermissionMessage =
        QStringLiteral("Microphone permission is required for dictation.");
    static inline const QString unavailableRecognizerMessage =
        QStringLiteral("Speech recognition is temporarily unavailable.");
    static inline const QString unusableFormatMessage =
        QStringLiteral("The microphone did not provide a usable audio format.");
    static inline const QString audioStartPrefix = QStringLiteral("Could not start dictation audio: ");
    static inline const QString stoppedPrefix = QStringLiteral("Dictation stopped: ");

    /// No driver: permissions pass and there is no recogniser.
    explicit DictationEngine(QObject* parent = nullptr);
    /// `recorder` null: the process-wide recorder.
    DictationEngine(std::unique_ptr<DictationDriver> driver, InteractionRecorder* recorder, QObject* parent = nullptr);
    ~DictationEngine() override;

    bool isStarting() const { return m_starting; }
    bool isRecording() const { return m_recording; }
    double inputLevel() const { return m_level; }
    const std::optional<QString>& errorMessage() const { return m_error; }
    const QList<DictationWord>& words() const { return m_words; }
    quint64 startGeneration() const { return m_generation; }
    quint64 taskEpoch() const { return m_epoch; }
    const DictationTranscript& transcript() const { return m_transcript; }
    DictationDriver* driver() const { return m_driver.get(); }

    /// Ignored while starting or recording. Otherwise a new generation: the
    /// error is cleared, `isStarting` set, the transcript prepared, and the
    /// start begins.
    void start(Start request);
    /// Stops listening, releases the audio and clears the error. The composer
    /// keeps what dictation wrote.
    virtual void stop();
    /// Replaces the custom words (nothing when equal); while recording the
    /// shown partial is re-written with them at once.
    void updateWords(const QList<DictationWord>& words);

    /// The monotonic nanoseconds the engine reads (tests step it).
    void setUptime(std::function<qint64()> uptimeNs) { m_uptimeNs = std::move(uptimeNs); }

Q_SIGNALS:
    /// Starting, recording or the error changed.
    void stateChanged();
    void inputLevelChanged(double level);

protected:
    /// Begins the current generation: by default the permission step, then
    /// the audio and the first recognition task. Report with the setters.
    virtual void begin(quint64 generation, const Start& request);
    /// Ends the start of `generation` with `message` (nothing for a stale one).
    void fail(const QString& message, std::optional<quint64> generation);
    void setStarting(bool starting);
    void setRecording(bool recording);
    void setInputLevel(double level);
    void setErrorMessage(std::optional<QString> error);

private:
    static QCoro::Task<void> authorize(QPointer<DictationEngine> self, quint64 generation, CancellationToken token);
    bool startIsCurrent(quint64 generation) const;
    void prepareTranscript(const Start& request);
    void beginAudio(quint64 generation);
    void startTask(quint64 generation);
    void consume(quint64 generation, quint64 epoch, const DictationRecognition& result);
    void emitIfNeeded();
    void syncTranscriptWithEditor(const QString& current);
    void stopAudioResources();
    void recordStartTelemetry(bool succeeded);
    QStringList contextualStrings() const;
    qint64 uptimeNs() const;

    std::unique_ptr<DictationDriver> m_driver;
    InteractionRecorder* m_recorder = nullptr;
    std::function<qint64()> m_uptimeNs;

    bool m_starting = false;
    bool m_recording = false;
    double m_level = 0;
    std::optional<QString> m_error;
    QList<DictationWord> m_words;
    quint64 m_generation = 0;
    quint64 m_epoch = 0;
    DictationTranscript m_transcript;
    std::function<QString()> m_currentText;
    std::function<void(const QString&)> m_onText;
    QString m_telemetrySource = QStringLiteral("dictation");
    qint64 m_tappedAtNs = 0;
    /// The permission step of the current start; a stop or failure cancels it.
    std::optional<CancellationToken> m_authorization;
};

/// The engine where this computer has no speech driver: every start fails on
/// the next turn of the event loop with `unavailableMessage` (one line under
/// the composer) and one log line.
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
