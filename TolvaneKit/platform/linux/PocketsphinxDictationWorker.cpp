/*
 * Turns audio blocks into recognition results on the worker thread. `open` loads the decoder if
 * needed and prepares the microphone or a recording; blocks then reach `decode`, which measures
 * the level and, once `startTask` has set an epoch, feeds the decoder. Speech yields partial
 * results, and the silence after it ends the utterance with a final one and begins the next.
 * `m_inUtterance` mirrors the decoder's state and guards its calls, while generation and epoch tag
 * each result so the receiver can tell which request it belongs to. `close` stops the audio but
 * keeps the loaded model for the next `open`.
 */
#include "TolvaneKit/platform/linux/PocketsphinxDictationWorker.h"

#include "TolvaneKit/core/LibrarySymbols.h"
#include "TolvaneKit/stores/dictation/DictationCaretHint.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtMultimedia/QAudioFormat>
#include <QtMultimedia/QAudioSource>
#include <QtMultimedia/QMediaDevices>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <span>

namespace tolvane {

namespace {

// 1024 frames of 2 bytes make 2048 bytes, or 64 ms of sound at 16 kHz.
constexpr qsizetype kPocketsphinxBlockBytes = PocketsphinxDictationWorker::blockFrames * qsizetype(sizeof(qint16));

QString pocketsphinxAudioError(QAudio::Error error)
{
    switch (error) {
    case QAudio::OpenError: return QStringLiteral("the audio input could not be opened.");
    case QAudio::IOError: return QStringLiteral("the audio input could not be read.");
    case QAudio::UnderrunError: return QStringLiteral("the audio input stopped delivering sound.");
    case QAudio::FatalError: return QStringLiteral("the audio input is not available.");
    case QAudio::NoError: break;
    }
    // Also reached for `NoError`, when the source gave no device but reported no cause, so the
    // user still gets a message.
    return QStringLiteral("the audio input failed.");
}

/// pocketsphinx's functions, opened from its library the first time a
/// decoder is made: the library and the numeric libraries it brings stay out
/// of the start. A missing library or function leaves `ok` false.
struct PocketsphinxFunctions {
    // The pointers may be called only when this is true; `loadDecoder` checks it before a decoder
    // can exist.
    bool ok = false;
    decltype(&err_set_logfp) setLogFile = nullptr;
    decltype(&cmd_ln_init) configInit = nullptr;
    decltype(&cmd_ln_free_r) configFree = nullptr;
    decltype(&ps_args) arguments = nullptr;
    decltype(&ps_init) init = nullptr;
    decltype(&ps_free) free = nullptr;
    decltype(&ps_start_utt) startUtterance = nullptr;
    decltype(&ps_end_utt) endUtterance = nullptr;
    decltype(&ps_process_raw) processRaw = nullptr;
    decltype(&ps_get_in_speech) inSpeech = nullptr;
    decltype(&ps_get_hyp) hypothesis = nullptr;
    decltype(&ps_seg_iter) segments = nullptr;
    decltype(&ps_seg_next) nextSegment = nullptr;
    decltype(&ps_seg_word) segmentWord = nullptr;
    decltype(&ps_seg_frames) segmentFrames = nullptr;
};

const PocketsphinxFunctions& pocketsphinx()
{
    // A local static is initialised once, even with several threads. A failed load is remembered
    // too, so it is not tried again until the app restarts.
    static const PocketsphinxFunctions functions = [] {
        PocketsphinxFunctions f;
        // By its soname, as the linker would have; the configuration and log
        // functions come from sphinxbase, which it loads.
        QLibrary library(QStringLiteral("pocketsphinx"), 3);
        if (!library.load()) return f;
        const auto resolve = [&library](auto& slot, const char* name) {
            return LibrarySymbols::resolve(library, slot, name);
        };
        // The chain stops at the first missing function and leaves the later pointers null, which
        // is why `ok` covers all of them together.
        f.ok = resolve(f.setLogFile, "err_set_logfp") && resolve(f.configInit, "cmd_ln_init")
               && resolve(f.configFree, "cmd_ln_free_r") && resolve(f.arguments, "ps_args") && resolve(f.init, "ps_init")
               && resolve(f.free, "ps_free") && resolve(f.startUtterance, "ps_start_utt")
               && resolve(f.endUtterance, "ps_end_utt") && resolve(f.processRaw, "ps_process_raw")
               && resolve(f.inSpeech, "ps_get_in_speech") && resolve(f.hypothesis, "ps_get_hyp")
               && resolve(f.segments, "ps_seg_iter") && resolve(f.nextSegment, "ps_seg_next")
               && resolve(f.segmentWord, "ps_seg_word") && resolve(f.segmentFrames, "ps_seg_frames");
        // The library stays loaded for the process's life (QLibrary does not unload on destruction).
        return f;
    }();
    return functions;
}

/// A decoder's filler and silence tokens, and the "(2)" of an alternative pronunciation.
bool pocketsphinxIsFiller(const char* word)
{
    // Only the first character counts: "<sil>" and "[NOISE]" are skipped, while "read(2)" is
    // treated as a word.
    return !word || word[0] == '\0' || word[0] == '<' || word[0] == '[';
}

} // namespace

PocketsphinxDictationWorker::PocketsphinxDictationWorker(QString modelDir, QString recordingPath)
    : m_modelDir(std::move(modelDir))
    , m_recordingPath(std::move(recordingPath))
{
}

PocketsphinxDictationWorker::~PocketsphinxDictationWorker()
{
    // Must come first: it may still have to end an utterance, which needs the decoder. The decoder
    // is then freed before the configuration it was made from.
    close();
    if (m_decoder) pocketsphinx().free(m_decoder);
    if (m_config) pocketsphinx().configFree(m_config);
}

bool PocketsphinxDictationWorker::loadDecoder(QString* why)
{
    // Loading the model is slow, so one decoder serves every later `open`.
    if (m_decoder) return true;
    const PocketsphinxFunctions& ps = pocketsphinx();
    if (!ps.ok) {
        *why = QStringLiteral("the speech recogniser could not be loaded.");
        return false;
    }
    // The decoder logs every hypothesis it makes: its log stays off.
    ps.setLogFile(nullptr);
    const QDir model(m_modelDir);
    // The byte arrays are named variables because their `constData` pointers must stay valid
    // through the `configInit` call.
    const QByteArray hmm = QFile::encodeName(model.filePath(QStringLiteral("en-us/en-us")));
    const QByteArray lm = QFile::encodeName(model.filePath(QStringLiteral("en-us/en-us.lm.bin")));
    const QByteArray dict = QFile::encodeName(model.filePath(QStringLiteral("en-us/cmudict-en-us.dict")));
    // The options are name and value pairs of strings closed by a null pointer. The sample rate
    // has to match the format requested in `open`.
    m_config = ps.configInit(nullptr, ps.arguments(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                           dict.constData(), "-logfn", "/dev/null", "-samprate", "16000", nullptr);
    if (m_config) m_decoder = ps.init(m_config);
    if (!m_decoder) {
        *why = QStringLiteral("the speech model could not be loaded.");
        return false;
    }
    return true;
}

bool PocketsphinxDictationWorker::preload()
{
    // The reason is dropped here; `open` runs the same load again after a failure and reports it
    // then.
    QString why;
    return loadDecoder(&why);
}

DictationDriver::AudioStart PocketsphinxDictationWorker::open(quint64 generation)
{
    // Lets `open` be called while audio is running: the old source is gone before the new
    // generation is set, so no old block carries the new number.
    close();
    QString why;
    if (!loadDecoder(&why)) return {DictationDriver::AudioStatus::failed, why};
    m_generation = generation;
    // Epoch 0 means no task yet: levels are measured, but `decode` gives nothing to the decoder
    // until `startTask`.
    m_epoch = 0;
    m_levels.reset();
    m_pending.clear();
    if (!m_recordingPath.isEmpty()) {
        m_recording = new QFile(m_recordingPath, this);
        if (!m_recording->open(QIODevice::ReadOnly)) {
            delete m_recording;
            m_recording = nullptr;
            return {DictationDriver::AudioStatus::failed, QStringLiteral("the recording could not be read.")};
        }
        m_pump = new QTimer(this);
        // Fires once per pass of the event loop, so a recording is read at full speed while queued
        // calls such as `startTask` still get their turn between blocks.
        m_pump->setInterval(0);
        connect(m_pump, &QTimer::timeout, this, &PocketsphinxDictationWorker::readRecording);
        return {}; // read from the first task on, so none of it is dropped
    }
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // The format is not negotiated or resampled: the decoder needs 16 kHz mono, so a device
    // without it is turned down.
    if (device.isNull() || !device.isFormatSupported(format)) return {DictationDriver::AudioStatus::noUsableFormat, {}};
    m_source = new QAudioSource(device, format, this);
    // Four blocks are 8192 bytes, about 256 ms, which leaves slack when decoding one block takes
    // longer than 64 ms.
    m_source->setBufferSize(int(4 * kPocketsphinxBlockBytes));
    m_input = m_source->start();
    if (!m_input || m_source->error() != QAudio::NoError) {
        // Read before `close`, which deletes the source that holds the error.
        const QString description = pocketsphinxAudioError(m_source->error());
        close();
        return {DictationDriver::AudioStatus::failed, description};
    }
    connect(m_input, &QIODevice::readyRead, this, &PocketsphinxDictationWorker::readAvailable);
    return {};
}

void PocketsphinxDictationWorker::startTask(quint64 generation, quint64 epoch)
{
    // This call is queued from another thread, so it may arrive after a newer `open`; an outdated
    // generation is ignored.
    if (generation != m_generation || !m_decoder) return;
    // A task asked for while words are being heard starts a fresh utterance;
    // the one begun after a final result simply carries the new epoch.
    if (m_inUtterance && m_heardSpeech) endUtterance(false);
    m_epoch = epoch;
    if (!m_inUtterance) startUtterance();
    // The recording starts with the first task. Later tasks find the pump running, or the file at
    // its end, and leave it alone.
    if (m_pump && !m_pump->isActive() && m_recording && !m_recording->atEnd()) m_pump->start();
}

void PocketsphinxDictationWorker::close()
{
    // Audio stops before the utterance ends, so no block can arrive for a closed utterance. Each
    // part is checked, which makes a repeated or early `close` harmless.
    if (m_pump) {
        m_pump->stop();
        delete m_pump;
        m_pump = nullptr;
    }
    if (m_recording) {
        delete m_recording;
        m_recording = nullptr;
    }
    if (m_source) {
        m_source->stop();
        delete m_source;
        m_source = nullptr;
    }
    // The device belongs to the deleted source, so the pointer is only cleared; `readAvailable`
    // checks it.
    m_input = nullptr;
    // Words heard so far are dropped without a final result.
    if (m_inUtterance) endUtterance(false);
    m_pending.clear();
    m_epoch = 0;
}

void PocketsphinxDictationWorker::startUtterance()
{
    // On failure `m_inUtterance` stays false, so audio is ignored until a later `startTask` tries
    // again.
    if (pocketsphinx().startUtterance(m_decoder) < 0) {
        DictationRecognition failed;
        failed.hasResult = false;
        failed.error = QStringLiteral("the recogniser could not start listening.");
        Q_EMIT recognized(m_generation, m_epoch, failed);
        return;
    }
    m_inUtterance = true;
    m_heardSpeech = false;
    m_lastHypothesis.clear();
}

void PocketsphinxDictationWorker::endUtterance(bool report)
{
    // Ended before the hypothesis is read, since the decoder finishes its search here and the
    // final text may differ from the last partial one.
    pocketsphinx().endUtterance(m_decoder);
    m_inUtterance = false;
    if (report) Q_EMIT recognized(m_generation, m_epoch, hypothesis(true));
    m_heardSpeech = false;
    m_lastHypothesis.clear();
}

// Serves partial and final results alike. The text comes from the decoder's best guess, and the
// times from its word segments with fillers left out.
DictationRecognition PocketsphinxDictationWorker::hypothesis(bool isFinal) const
{
    DictationRecognition result;
    result.isFinal = isFinal;
    int32 score = 0;
    const char* hyp = pocketsphinx().hypothesis(m_decoder, &score);
    result.text = hyp ? QString::fromUtf8(hyp).simplified() : QString();
    // The loop has to run to its end: `ps_seg_next` frees the iterator when it returns null, so
    // leaving early would leak it.
    for (ps_seg_t* seg = pocketsphinx().segments(m_decoder); seg; seg = pocketsphinx().nextSegment(seg)) {
        if (pocketsphinxIsFiller(pocketsphinx().segmentWord(seg))) continue;
        int start = 0;
        int end = 0;
        pocketsphinx().segmentFrames(seg, &start, &end);
        // Frames are 10 ms long and the end frame is included: frames 50 to 79 give a start of 0.5
        // s and a duration of 30 / 100 = 0.3 s.
        result.segments.append({double(start) / 100.0, double(end - start + 1) / 100.0});
    }
    return result;
}

void PocketsphinxDictationWorker::readAvailable()
{
    if (!m_input) return;
    m_pending.append(m_input->readAll());
    // The device delivers chunks of any size, the decoder gets whole blocks. With 5000 bytes
    // pending, two blocks are decoded and 904 bytes wait for more sound.
    while (m_pending.size() >= kPocketsphinxBlockBytes) {
        decode(reinterpret_cast<const qint16*>(m_pending.constData()), blockFrames);
        m_pending.remove(0, kPocketsphinxBlockBytes);
    }
}

void PocketsphinxDictationWorker::readRecording()
{
    if (!m_recording) return;
    const QByteArray block = m_recording->read(kPocketsphinxBlockBytes);
    if (block.size() == kPocketsphinxBlockBytes) {
        decode(reinterpret_cast<const qint16*>(block.constData()), blockFrames);
        return;
    }
    // The recording is over: what was heard is the utterance's final result.
    m_pump->stop();
    // Without any speech there is nothing to report, and the open utterance stays as it is.
    if (m_inUtterance && m_heardSpeech) {
        endUtterance(true);
        startUtterance();
    }
}

void PocketsphinxDictationWorker::decode(const qint16* samples, int frames)
{
    const std::span<const qint16> block(samples, size_t(frames));
    // Measured before the checks below, so the level display moves even when no task is running. A
    // block may yield no value, and then no signal is sent.
    if (const std::optional<double> level = m_levels.observe(block, DictationCaretHint::uptimeNs()))
        Q_EMIT levelMeasured(m_generation, *level);
    // Audio before the first task, or between tasks, is not decoded.
    if (!m_inUtterance || m_epoch == 0) return;
    // The two flags ask for a normal search and say that this block is not the whole utterance.
    if (pocketsphinx().processRaw(m_decoder, samples, size_t(frames), FALSE, FALSE) < 0) {
        // Closes the utterance without a final result; the error sent below takes its place. Later
        // blocks are skipped until `startTask` opens a new utterance.
        endUtterance(false);
        DictationRecognition failed;
        failed.hasResult = false;
        failed.error = QStringLiteral("the recogniser could not decode the audio.");
        Q_EMIT recognized(m_generation, m_epoch, failed);
        return;
    }
    const bool inSpeech = pocketsphinx().inSpeech(m_decoder) != 0;
    if (inSpeech) {
        m_heardSpeech = true;
        DictationRecognition partial = hypothesis(false);
        // The decoder is asked after every block, about 16 times a second, but only a changed,
        // non-empty text is sent on.
        if (!partial.text.isEmpty() && partial.text != m_lastHypothesis) {
            m_lastHypothesis = partial.text;
            Q_EMIT recognized(m_generation, m_epoch, partial);
        }
        return;
    }
    // Silence before the first word passes through here without effect, so quiet stretches produce
    // no empty final results.
    if (m_heardSpeech) {
        // Speech ended: the utterance's final result, and the next utterance
        // listens at once so no word after it is lost.
        endUtterance(true);
        startUtterance();
    }
}

} // namespace tolvane
