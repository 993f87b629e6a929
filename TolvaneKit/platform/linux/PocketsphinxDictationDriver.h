#pragma once
// Dictation on this computer: the default audio input through Qt
// Multimedia's `QAudioSource` (16 kHz, mono, signed 16-bit), read in blocks
// of 1024 frames on a worker thread and decoded there by pocketsphinx with
// its "en-US" model. One utterance is one recognition task: partial results
// while speech goes on, a final one when it ends, with word times from the
// decoder's frames (100 a second). Results and levels reach the main thread
// as queued signals carrying the generation and epoch they belong to.
//
// Linux asks no permission for speech or the microphone: both steps answer
// granted, the speech step once the worker has loaded the model (so the
// first press never blocks the window). The decoder's own log is switched off, so no heard word reaches
// a log line; audio is never kept beyond the block being decoded.

#include "TolvaneKit/platform/DictationDriver.h"

#include <QtCore/QThread>

#include <memory>

namespace tolvane {

class PocketsphinxDictationWorker;

class PocketsphinxDictationDriver final : public DictationDriver {
    Q_OBJECT
public:
    struct Options {
        /// The folder holding "en-us/en-us", "en-us/en-us.lm.bin" and
        /// "en-us/cmudict-en-us.dict"; empty: the installed model.
        QString modelDir;
        /// Raw 16 kHz mono 16-bit audio to decode instead of the microphone
        /// (it is read as fast as the decoder goes, then the utterance ends).
        QString recordingPath;
    };

    explicit PocketsphinxDictationDriver(Options options = {}, QObject* parent = nullptr);
    ~PocketsphinxDictationDriver() override;

    /// The installed model folder.
    static QString installedModelDir();
    /// Whether `modelDir` holds the three files of the "en-US" model.
    static bool hasModel(const QString& modelDir);
    /// Makes drivers with the installed model.
    static DictationDriverFactory factory();

    QCoro::Task<bool> requestSpeechAuthorization() override;
    QCoro::Task<bool> requestMicrophoneAuthorization() override;
    bool recognizerAvailable() const override;
    AudioStart startAudio(quint64 generation) override;
    void startTask(quint64 generation, quint64 epoch, const QStringList& contextualStrings) override;
    void stopAudio() override;
    bool isAudioOpen() const override { return m_open; }

private:
    Options m_options;
    QThread m_thread;
    PocketsphinxDictationWorker* m_worker = nullptr;
    bool m_open = false;
};

} // namespace tolvane
