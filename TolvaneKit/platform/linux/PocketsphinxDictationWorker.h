#pragma once
// The worker thread's half of the pocketsphinx driver: owns the audio source
// and the decoder, and is only ever called on its own thread.

#include "TolvaneKit/platform/DictationDriver.h"
#include "TolvaneKit/stores/dictation/MicInputLevelReporter.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class QAudioSource;
class QFile;
class QIODevice;
class QTimer;

struct ps_decoder_s;
struct cmd_ln_s;

namespace tolvane {

class PocketsphinxDictationWorker final : public QObject {
    Q_OBJECT
public:
    static constexpr int sampleRate = 16000;
    static constexpr int blockFrames = 1024;

    PocketsphinxDictationWorker(QString modelDir, QString recordingPath);
    ~PocketsphinxDictationWorker() override;

    /// Loads the decoder now (the first load reads the model for a second or so).
    bool preload();
    DictationDriver::AudioStart open(quint64 generation);
    void startTask(quint64 generation, quint64 epoch);
    void close();

Q_SIGNALS:
    void recognized(quint64 generation, quint64 epoch, const tolvane::DictationRecognition& result);
    void levelMeasured(quint64 generation, double level);

private:
    bool loadDecoder(QString* why);
    void readAvailable();
    void readRecording();
    void decode(const qint16* samples, int frames);
    void endUtterance(bool report);
    void startUtterance();
    DictationRecognition hypothesis(bool isFinal) const;

    QString m_modelDir;
    QString m_recordingPath;
    ps_decoder_s* m_decoder = nullptr;
    cmd_ln_s* m_config = nullptr;
    QAudioSource* m_source = nullptr;
    QIODevice* m_input = nullptr;
    QFile* m_recording = nullptr;
    QTimer* m_pump = nullptr;
    QByteArray m_pending;
    MicInputLevelReporter m_levels;
    quint64 m_generation = 0;
    quint64 m_epoch = 0;
    bool m_inUtterance = false;
    bool m_heardSpeech = false;
    QString m_lastHypothesis;
};

} // namespace tolvane
