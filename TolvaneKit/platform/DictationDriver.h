#pragma once
// The platform half of dictation behind one interface, so that the engine's
// logic runs the same against the microphone and recogniser of this computer
// (platform/linux) and against a scripted fake in tests.
//
// A driver answers two permission steps, says whether it has a recogniser,
// opens and closes the audio input, and runs one recognition task at a time
// over the open audio. Every result and level it reports carries the start
// generation and the task epoch the engine gave it; the engine drops what is
// not current. Signals are emitted on the main thread (a driver that works on
// another thread posts them there). Dictated text and audio never reach a log
// line: a driver reports failures with a description only.

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

/// One answer of the recogniser for the running task: its whole best
/// transcription so far, whether it is the task's last, the words' times in
/// the task's audio, or the failure that ended the task.
struct DictationRecognition {
    struct Segment {
        double timestamp = 0; ///< seconds
        double duration = 0;  ///< seconds
        bool operator==(const Segment&) const = default;
    };
    QString text;
    bool isFinal = false;
    QList<Segment> segments;
    /// The recogniser failed; its description, never dictated text.
    std::optional<QString> error;
    /// Whether a transcription came with the answer (an error may come alone).
    bool hasResult = true;
    bool operator==(const DictationRecognition&) const = default;
};

class DictationDriver : public QObject {
    Q_OBJECT
public:
    enum class AudioStatus { started, noUsableFormat, failed };
    struct AudioStart {
        AudioStatus status = AudioStatus::started;
        /// Why the audio did not start (`failed`).
        QString description;
    };

    using QObject::QObject;
    ~DictationDriver() override = default;

    /// Whether speech recognition may run; only true lets dictation go on.
    virtual QCoro::Task<bool> requestSpeechAuthorization() = 0;
    /// Whether the microphone may be used.
    virtual QCoro::Task<bool> requestMicrophoneAuthorization() = 0;
    /// A recogniser for "en-US" exists and can run now.
    virtual bool recognizerAvailable() const = 0;
    /// Opens the audio input for `generation`; levels flow from now on.
    virtual AudioStart startAudio(quint64 generation) = 0;
    /// Replaces the running recognition task by a new one with this epoch,
    /// fed by the open audio. `contextualStrings` are phrases to favour.
    virtual void startTask(quint64 generation, quint64 epoch, const QStringList& contextualStrings) = 0;
    /// Ends the recognition task and releases the audio input.
    virtual void stopAudio() = 0;
    /// Whether the audio input is open now.
    virtual bool isAudioOpen() const = 0;

    /// What the recogniser supports beyond plain words.
    virtual bool supportsAutomaticPunctuation() const { return false; }
    virtual bool supportsContextualStrings() const { return false; }

Q_SIGNALS:
    void recognized(quint64 generation, quint64 epoch, const tolvane::DictationRecognition& result);
    /// The input level 0...1 for the meter, at most every 33 ms.
    void levelMeasured(quint64 generation, double level);
};

/// Makes one driver for each engine (each chat's composer owns one); none
/// where this computer has no speech driver.
using DictationDriverFactory = std::function<std::unique_ptr<DictationDriver>()>;

} // namespace tolvane

Q_DECLARE_METATYPE(tolvane::DictationRecognition)
