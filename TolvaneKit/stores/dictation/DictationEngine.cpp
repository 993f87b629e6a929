/*
 * Drives a dictation session from the tap to the last recognised word. start() prepares the
 * transcript and leaves begin() to ask for permissions; authorize() goes on to beginAudio() and
 * startTask(), and the driver's results come back through consume(), which merges them and writes
 * to the composer in emitIfNeeded(). Two counters keep late callbacks out: the generation changes
 * with each start, stop and failure, the epoch also with each recognition task. Both stop() and
 * fail() go through stopAudioResources(), which drops the composer callbacks, so text must be
 * written before that.
 */
#include "TolvaneKit/stores/dictation/DictationEngine.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/dictation/DictationCaretHint.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <QtCore/QTimer>

#include <algorithm>
#include <cmath>

namespace tolvane {

DictationEngine::DictationEngine(QObject* parent)
    : QObject(parent)
{
}

DictationEngine::DictationEngine(std::unique_ptr<DictationDriver> driver, InteractionRecorder* recorder, QObject* parent)
    : QObject(parent)
    , m_driver(std::move(driver))
    , m_recorder(recorder)
{
    if (!m_driver) return;
    // The unique_ptr owns the driver; a QObject parent would delete it as well.
    m_driver->setParent(nullptr);
    connect(m_driver.get(), &DictationDriver::recognized, this,
            [this](quint64 generation, quint64 epoch, const DictationRecognition& result) {
                consume(generation, epoch, result);
            });
    connect(m_driver.get(), &DictationDriver::levelMeasured, this, [this](quint64 generation, double level) {
        if (generation == m_generation && m_recording) setInputLevel(level);
    });
}

DictationEngine::~DictationEngine()
{
    if (m_authorization) m_authorization->cancel();
    // The microphone is never left open behind a closed chat.
    if (m_driver) {
        // Disconnected first, so that nothing stopAudio() emits reaches an engine that is being
        // destroyed.
        m_driver->disconnect(this);
        m_driver->stopAudio();
    }
    if (m_recording) DictationCaretHint::clearPublished();
}

qint64 DictationEngine::uptimeNs() const
{
    return m_uptimeNs ? m_uptimeNs() : DictationCaretHint::uptimeNs();
}

void DictationEngine::start(Start request)
{
    if (m_starting || m_recording) return;
    const quint64 generation = ++m_generation;
    ++m_epoch;
    m_error.reset();
    m_starting = true;
    m_words = request.words;
    m_telemetrySource = request.telemetrySource.isEmpty() ? QStringLiteral("dictation") : request.telemetrySource;
    m_tappedAtNs = request.tappedAtNs;
    prepareTranscript(request);
    m_currentText = request.currentText;
    m_onText = request.onText;
    Q_EMIT stateChanged();
    begin(generation, request);
}

void DictationEngine::prepareTranscript(const Start& request)
{
    // An explicit position wins over the captured one even when it turns out to belong to another
    // text; the transcript is then built with no caret or selection, without a second try at
    // capture().
    std::optional<DictationStartPosition> position =
        request.position ? request.position : DictationCaretHint::capture(request.startingText);
    std::optional<qsizetype> caret;
    std::optional<DictationTranscript::Selection> selection;
    // A position reported for another text says nothing about this one.
    if (position && position->text == request.startingText) {
        if (position->caret) caret = *position->caret;
        if (position->selection)
            selection = DictationTranscript::Selection{position->selection->first, position->selection->second};
    }
    m_transcript = DictationTranscript(request.startingText, caret, selection, request.words);
}

bool DictationEngine::startIsCurrent(quint64 generation) const
{
    return generation == m_generation && m_starting && !m_recording;
}

void DictationEngine::begin(quint64 generation, const Start&)
{
    const CancellationToken token;
    m_authorization = token;
    QPointer<DictationEngine> self(this);
    // The permission step runs as its own task, after the tap has returned.
    QTimer::singleShot(0, this, [self, generation, token] {
        if (!self || token.isCancelled()) return;
        OwnedTask::start(
            self, QStringLiteral("dictation permissions"),
            [self, generation](CancellationToken t) { return authorize(self, generation, t); }, token);
    });
}

// Static and holding only a QPointer, because the engine can be deleted while a permission request
// is open. The same check therefore follows each co_await before a member is touched. Without a
// driver both answers stay true, and beginAudio() then fails for want of a recogniser.
QCoro::Task<void> DictationEngine::authorize(QPointer<DictationEngine> self, quint64 generation, CancellationToken token)
{
    if (!self || token.isCancelled() || !self->startIsCurrent(generation)) co_return;
    bool speech = true;
    if (DictationDriver* driver = self->m_driver.get()) {
        auto asking = driver->requestSpeechAuthorization();
        speech = co_await std::move(asking);
    }
    if (!self || token.isCancelled() || !self->startIsCurrent(generation)) co_return;
    if (!speech) {
        self->fail(speechPermissionMessage, generation);
        co_return;
    }
    bool microphone = true;
    if (DictationDriver* driver = self->m_driver.get()) {
        auto asking = driver->requestMicrophoneAuthorization();
        microphone = co_await std::move(asking);
    }
    if (!self || token.isCancelled() || !self->startIsCurrent(generation)) co_return;
    if (!microphone) {
        self->fail(microphonePermissionMessage, generation);
        co_return;
    }
    self->m_authorization.reset();
    self->beginAudio(generation);
}

void DictationEngine::beginAudio(quint64 generation)
{
    if (!startIsCurrent(generation)) return;
    if (!m_driver || !m_driver->recognizerAvailable()) {
        fail(unavailableRecognizerMessage, generation);
        return;
    }
    const DictationDriver::AudioStart audio = m_driver->startAudio(generation);
    if (audio.status == DictationDriver::AudioStatus::noUsableFormat) {
        stopAudioResources();
        fail(unusableFormatMessage, generation);
        return;
    }
    if (audio.status == DictationDriver::AudioStatus::failed) {
        stopAudioResources();
        fail(audioStartPrefix + audio.description, generation);
        return;
    }
    // Lowered before startTask() can fail: fail() records a failed start only while m_starting is
    // set, so an error there adds no second telemetry event.
    m_starting = false;
    m_recording = true;
    setInputLevel(0);
    Q_EMIT stateChanged();
    recordStartTelemetry(true);
    emitIfNeeded();
    startTask(generation);
}

QStringList DictationEngine::contextualStrings() const
{
    QStringList strings;
    for (const DictationWord& word : m_words) strings.append(word.write);
    return strings;
}

void DictationEngine::startTask(quint64 generation)
{
    if (!m_recording || generation != m_generation) return;
    if (!m_driver || !m_driver->recognizerAvailable()) {
        fail(unavailableRecognizerMessage, generation);
        return;
    }
    // Raised before the driver starts, so results still arriving from the previous task no longer
    // match. In a new engine start() makes the epoch 1 and the first task 2; a final result starts
    // the task of epoch 3, and a late result marked 2 is dropped in consume().
    ++m_epoch;
    m_driver->startTask(generation, m_epoch, contextualStrings());
}

void DictationEngine::consume(quint64 generation, quint64 epoch, const DictationRecognition& result)
{
    if (generation != m_generation || epoch != m_epoch || !m_recording) return;
    // Takes in what the user typed or selected since the last result before new words are merged;
    // otherwise the write below could put back older text.
    if (m_currentText) syncTranscriptWithEditor(m_currentText());
    if (result.hasResult) {
        std::optional<DictationTranscript::Span> span;
        if (!result.segments.isEmpty()) {
            const DictationRecognition::Segment& last = result.segments.last();
            // Runs from the start of the first segment to the end of the last: starts of 0.4 and
            // 1.5 with a last duration of 0.3 give 0.4 to 1.8.
            span = DictationTranscript::Span{result.segments.first().timestamp, last.timestamp + last.duration};
        }
        m_transcript.receive(result.text, result.isFinal, span);
    }
    if (result.error) {
        // Nothing shown is lost: the live words stay in the composer.
        m_transcript.commitPartial();
        emitIfNeeded();
        fail(stoppedPrefix + *result.error, std::nullopt);
        return;
    }
    if (!result.hasResult) return;
    emitIfNeeded();
    if (result.isFinal) startTask(generation);
}

void DictationEngine::emitIfNeeded()
{
    const std::optional<QString> current = m_currentText ? std::optional<QString>(m_currentText()) : std::nullopt;
    const QString text = m_transcript.emitText();
    // Compared with what the composer holds now, not with the last text written; when they are
    // equal there is neither a write nor a newly published caret.
    if (current && *current == text) return;
    if (!m_onText) return;
    const qsizetype caret = std::clamp<qsizetype>(m_transcript.caret(), 0, text.size());
    // Published before the write, so the caret is already waiting when the composer receives the
    // text.
    DictationCaretHint::publishCaret(text, caret, uptimeNs());
    // The callback may stop dictation (and drop the callback): call a copy.
    const std::function<void(const QString&)> write = m_onText;
    write(text);
}

// Tells a moved cursor from a plain edit. With the text unchanged and the transcript's caret at
// 12, a report of location 5 sends {5, 0} to syncSelection(). A report that shows no difference,
// or belongs to another text, leads to syncExternal(), in the second case without a caret.
void DictationEngine::syncTranscriptWithEditor(const QString& current)
{
    const std::optional<DictationCaretHint::Selection> reported = DictationCaretHint::lastReport();
    if (reported && reported->text == current) {
        const qsizetype location = std::clamp<qsizetype>(reported->location, 0, current.size());
        const qsizetype length = std::clamp<qsizetype>(reported->length, 0, current.size() - location);
        if (current != m_transcript.lastEmitted() || m_transcript.caret() != location || length > 0) {
            m_transcript.syncSelection(DictationTranscript::Selection{location, length}, current);
            return;
        }
    }
    std::optional<qsizetype> caret;
    if (reported && reported->text == current) caret = std::clamp<qsizetype>(reported->location, 0, current.size());
    m_transcript.syncExternal(current, caret);
}

void DictationEngine::updateWords(const QList<DictationWord>& words)
{
    if (words == m_words) return;
    m_words = words;
    if (m_recording && m_currentText) syncTranscriptWithEditor(m_currentText());
    m_transcript.updateWords(words);
    if (m_recording && m_onText && m_transcript.text() != m_transcript.lastEmitted()) emitIfNeeded();
}

// Ends the session in whatever step it is. The generation moves on first, so callbacks still under
// way become stale, and wasStarting is read before the flags fall because it decides on the
// telemetry event. A recording that fails signals stateChanged() twice: once as recording ends,
// then with the error set.
void DictationEngine::fail(const QString& message, std::optional<quint64> generation)
{
    if (generation && *generation != m_generation) return;
    const bool wasStarting = m_starting;
    ++m_generation;
    if (m_authorization) m_authorization->cancel();
    m_authorization.reset();
    m_starting = false;
    stopAudioResources();
    m_error = message;
    Q_EMIT stateChanged();
    if (wasStarting) recordStartTelemetry(false);
    // The message is one of the fixed sentences above, with the platform's
    // description at most: never dictated text.
    Log::failure(QStringLiteral("dictation: ") + message);
}

void DictationEngine::stop()
{
    ++m_generation; // results of the stopped start are stale
    if (m_authorization) m_authorization->cancel();
    m_authorization.reset();
    // Read before the flags are cleared below; stopping an idle engine that shows no error sends
    // no stateChanged().
    const bool changed = m_starting || m_recording || m_error.has_value();
    m_starting = false;
    stopAudioResources();
    m_error.reset();
    if (changed) Q_EMIT stateChanged();
}

void DictationEngine::stopAudioResources()
{
    if (m_driver) m_driver->stopAudio();
    ++m_epoch;
    m_onText = nullptr;
    m_currentText = nullptr;
    DictationCaretHint::clearPublished();
    const bool wasRecording = m_recording;
    m_recording = false;
    setInputLevel(0);
    if (wasRecording) Q_EMIT stateChanged();
}

void DictationEngine::recordStartTelemetry(bool succeeded)
{
    InteractionRecorder& recorder = m_recorder ? *m_recorder : InteractionRecorder::shared();
    const qint64 now = uptimeNs();
    // A tap stamped later than now counts as 0; otherwise the division drops the remainder, so
    // 350,999,999 ns become 350 ms. The tap must come from the same clock as uptimeNs().
    const qint64 ms = m_tappedAtNs > now ? 0 : (now - m_tappedAtNs) / 1'000'000;
    InteractionEvent::Target target;
    target.action = QStringLiteral("dictation_start");
    target.label = QStringLiteral("Start dictation");
    target.role = QStringLiteral("button");
    target.path = m_telemetrySource;
    InteractionDetail detail;
    detail.insert(QStringLiteral("ms"), InteractionDetailValue::integer(ms));
    if (!succeeded)
        detail.insert(QStringLiteral("reason"), InteractionDetailValue::string(QStringLiteral("dictation_start_failed")));
    recorder.record(InteractionKind::perf, target, std::nullopt,
                    succeeded ? InteractionOutcome::responded : InteractionOutcome::error, ms, detail);
}

void DictationEngine::setStarting(bool starting)
{
    if (m_starting == starting) return;
    m_starting = starting;
    Q_EMIT stateChanged();
}

void DictationEngine::setRecording(bool recording)
{
    if (m_recording == recording) return;
    m_recording = recording;
    if (!recording) setInputLevel(0);
    Q_EMIT stateChanged();
}

void DictationEngine::setInputLevel(double level)
{
    // NaN and infinities become 0, 1.7 becomes 1 and -0.2 becomes 0.
    const double clamped = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0.0;
    if (clamped == m_level) return;
    m_level = clamped;
    Q_EMIT inputLevelChanged(clamped);
}

void DictationEngine::setErrorMessage(std::optional<QString> error)
{
    if (error == m_error) return;
    m_error = std::move(error);
    Q_EMIT stateChanged();
}

// Puts the failure off to the event loop, so start() has returned and signalled its starting state
// first. A stop or another start in between changes the generation, and the callback then does
// nothing.
void StandInDictationEngine::begin(quint64 generation, const Start&)
{
    QPointer<StandInDictationEngine> self(this);
    QTimer::singleShot(0, this, [self, generation] {
        if (!self || self->startGeneration() != generation || !self->isStarting()) return;
        Log::failure(QStringLiteral("dictation start failed: no speech recogniser on this computer"));
        // Set while isStarting() still holds, so the start is not seen to end without its reason.
        self->setErrorMessage(unavailableMessage);
        self->setStarting(false);
    });
}

} // namespace tolvane
