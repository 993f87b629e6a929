/*
 * Turns the events of one server-sent-event answer into frames that a single consumer pulls from a
 * bounded queue. The reader drives everything through four handlers: starting counts the request,
 * accept judges the head, consumeEvent decodes and queues, and finish closes the queue, the
 * telemetry and the background registration. Cancelling, overflowing and destroying all go through
 * the reader's end, so finish is the one place where the stream is wound up. The background
 * registry reaches the sequence only through a shared handle whose pointer the destructor clears
 * under a lock.
 */
#include "TolvaneKit/networking/streams/SessionConversationFrameSequence.h"

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/RequestTelemetrySpan.h"
#include "TolvaneKit/networking/streams/SSEReader.h"
#include "TolvaneKit/networking/streams/SessionConversationSSEDecoder.h"
#include "TolvaneKit/networking/transport/BackgroundStreamRegistry.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <QtCore/QThread>

#include <mutex>

namespace tolvane {

// Lets the background registry (any thread) cancel the sequence, whichever
// of the two ends first.
struct SessionConversationFrameSequence::CancelHandle {
    std::mutex lock;
    SessionConversationFrameSequence* sequence = nullptr; // guarded by lock

    void cancel()
    {
        std::unique_lock guard(lock);
        SessionConversationFrameSequence* target = sequence;
        if (!target) return;
        if (QThread::currentThread() == target->thread()) {
            // Released first because cancelling runs finish, which emits signals; a slot that
            // destroys the sequence would enter the destructor, which takes this same
            // non-recursive mutex and would deadlock.
            guard.unlock();
            target->cancel();
            return;
        }
        // Posted while the lock keeps the sequence alive; a queued call to a
        // deleted object is dropped by Qt.
        QMetaObject::invokeMethod(target, [target] { target->cancel(); }, Qt::QueuedConnection);
    }
};

SessionConversationFrameSequence::SessionConversationFrameSequence(QString machine, WarmHook warm,
                                                                   SessionConversationStreamLimits limits)
    : m_machine(std::move(machine)),
      m_warm(std::move(warm)),
      m_handle(std::make_shared<CancelHandle>()),
      m_queue(limits.maxQueuedFrames)
{
    // Needs no lock: the handle is not shared until registerInBackground hands it out.
    m_handle->sequence = this;
    SSEReader::Options options;
    options.idleTimeoutMs = limits.idleTimeoutMs;
    options.totalTimeoutMs = limits.totalTimeoutMs;
    options.maxLineBytes = limits.maxLineBytes;
    SSEReader::Handlers handlers;
    handlers.starting = [this](const URLRequest& request) {
        if (m_client) requestStarting(*m_client, request.url.path());
    };
    handlers.accept = [this](const HTTPResponseHead& head) { return accept(head); };
    handlers.event = [this](SSEEvent&& event) { consumeEvent(std::move(event)); };
    handlers.ended = [this](std::exception_ptr error) { finish(std::move(error)); };
    m_reader = new SSEReader(options, std::move(handlers), this);
}

SessionConversationFrameSequence::~SessionConversationFrameSequence()
{
    {
        std::lock_guard guard(m_handle->lock);
        m_handle->sequence = nullptr;
    }
    // Ended here, while the members still exist: the handlers capture this, and the reader, being
    // a child, is deleted only by the QObject base destructor, after the queue and telemetry are
    // gone.
    m_reader->end(std::make_exception_ptr(CancelledError()));
    // The queue goes next: a reader still waiting sees CancelledError.
}

void SessionConversationFrameSequence::registerInBackground()
{
    // Weak, so that a registry callback outliving the sequence finds nothing to cancel instead of
    // keeping the handle alive.
    std::weak_ptr<CancelHandle> handle = m_handle;
    m_registration = BackgroundStreamRegistry::shared().registerStream([handle] {
        if (auto strong = handle.lock()) strong->cancel();
    });
}

void SessionConversationFrameSequence::open(APIClient client, Endpoint endpoint)
{
    // Stored before the reader opens, since the starting handler needs it to build the telemetry
    // span.
    m_client = std::make_unique<APIClient>(client);
    m_reader->open(std::move(client), std::move(endpoint));
}

QCoro::Task<std::optional<SessionConversationStreamFrame>> SessionConversationFrameSequence::next()
{
    return m_queue.next();
}

void SessionConversationFrameSequence::cancel()
{
    m_reader->end(std::make_exception_ptr(CancelledError()));
}

void SessionConversationFrameSequence::cancelNow()
{
    m_reader->end(std::make_exception_ptr(CancelledError()));
    m_queue.cancelNow(); // last: the reader may delete this sequence
}

void SessionConversationFrameSequence::requestStarting(const APIClient& client, const QString& path)
{
    InteractionRecorder* recorder = m_telemetry.recorder;
    // Leaves m_requestPending false, so the later recordRequest calls do nothing either.
    if (!recorder) return;
    // Request telemetry: counted in flight now, recorded once with the
    // answer's status (0 when none came).
    const RequestTelemetrySpan span(client, path, QStringLiteral("GET"));
    m_telemetry.recordRequest = [span](InteractionRecorder& to, int status, std::optional<qint64> networkMs) {
        span.record(to, status, networkMs);
    };
    recorder->requestStarted();
    m_requestPending = true;
}

void SessionConversationFrameSequence::recordRequest(int status)
{
    // The flag makes the record happen once. An accepted answer records 200 here, and the call
    // with 0 from finish then returns at once; a stream cancelled before its head arrived records
    // the 0.
    if (!m_requestPending) return;
    m_requestPending = false;
    InteractionRecorder* recorder = m_telemetry.recorder;
    if (recorder && m_telemetry.recordRequest) m_telemetry.recordRequest(*recorder, status, m_reader->networkMilliseconds());
}

std::exception_ptr SessionConversationFrameSequence::refusal(int status, const QByteArray& contentType)
{
    // A refusing status reads as that status does everywhere (signed out,
    // restarting, the server's own message, "Server error (HTTP n).").
    if (status != 0 && (status < 200 || status > 299)) return std::make_exception_ptr(APIError::fromStatus(status, QString()));
    // Reached with a 2xx status of another type, or with status 0. A 200 of "text/html" reads
    // "HTTP 200 answered text/html instead of an event stream"; the type is cut to 80 bytes to
    // bound the message.
    const QString type = contentType.isEmpty() ? QStringLiteral("no content type")
                                               : QString::fromLatin1(contentType.left(80)).trimmed();
    return std::make_exception_ptr(APIError::decoding(
        QStringLiteral("conversation stream"),
        QStringLiteral("HTTP %1 answered %2 instead of an event stream").arg(status).arg(type)));
}

std::exception_ptr SessionConversationFrameSequence::accept(const HTTPResponseHead& head)
{
    // Recorded before the head is judged, so a refused answer keeps its real status rather than
    // the 0 from finish.
    recordRequest(head.statusCode);
    const QByteArray type = head.value("Content-Type");
    const bool success = head.statusCode >= 200 && head.statusCode <= 299;
    // A substring test, so parameters after the type, as in "text/event-stream; charset=utf-8",
    // are accepted.
    if (!success || !type.contains("text/event-stream")) {
        m_refusedStatus = head.statusCode;
        return refusal(head.statusCode, type);
    }
    if (InteractionRecorder* recorder = m_telemetry.recorder) {
        recorder->setBackgroundStreamScreen(QStringLiteral("chat"));
        recorder->setActiveSession(m_telemetry.machine, m_telemetry.cli, m_telemetry.id);
        recorder->record(InteractionKind::socket, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                         InteractionDetail{{QStringLiteral("state"), "open"}});
        m_openRecorded = true;
    }
    return nullptr;
}

void SessionConversationFrameSequence::consumeEvent(SSEEvent&& event)
{
    // A throw passes through the event handler to the reader, which ends the stream with that
    // error.
    std::optional<SessionConversationStreamFrame> frame = SessionConversationSSEDecoder::frameOf(event); // throws JsonError
    if (!frame) return;
    if (const auto* decoded = std::get_if<SessionConversationEvent>(&*frame)) {
        if (m_warm) m_batch.append(*decoded); // kept only for a warm-up that will run
    } else {
        const auto& cursor = std::get<SessionConversationCursorFrame>(*frame);
        // Events A and B followed by a cursor give the hook [A, B] before the cursor is queued. A
        // and B themselves were queued on arrival, so the consumer may already have taken them.
        if (!cursor.reset && !m_batch.isEmpty() && m_warm) m_warm(m_batch, m_machine);
        // Cleared on a reset too, or the abandoned run would leak into the next batch.
        m_batch.clear();
    }
    switch (m_queue.push(std::move(*frame))) {
    case AsyncQueue<SessionConversationStreamFrame>::Push::queued:
        Q_EMIT frameAvailable();
        break;
    case AsyncQueue<SessionConversationStreamFrame>::Push::full:
        // Ending through the reader rather than the queue also aborts the request and runs finish,
        // with its records and signals.
        m_reader->end(std::make_exception_ptr(SessionConversationFrameQueueFullError()));
        break;
    case AsyncQueue<SessionConversationStreamFrame>::Push::ended:
        break;
    }
}

// The reader's one end: the queue ends with the error after the frames
// already in it; the request is closed by the reader right after.
void SessionConversationFrameSequence::finish(std::exception_ptr error)
{
    // Closed before the signals below, so a slot that asks isFinished already sees the end.
    m_queue.finish(error);
    recordRequest(0); // no answer came (a cancelled or failed load)
    // Pairs the close record with an open one: a refused or never answered stream records neither.
    if (std::exchange(m_openRecorded, false)) {
        if (InteractionRecorder* recorder = m_telemetry.recorder) {
            // Recorded from the event loop, never inside the reader's own call.
            QMetaObject::invokeMethod(
                recorder,
                [recorder] {
                    recorder->record(InteractionKind::socket, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                     InteractionDetail{{QStringLiteral("state"), "close"}});
                },
                Qt::QueuedConnection);
        }
    }
    // Null when registerInBackground was never called.
    if (!m_registration.isNull()) BackgroundStreamRegistry::shared().unregisterStream(m_registration);
    Q_EMIT frameAvailable();
    Q_EMIT finished();
}

} // namespace tolvane
