#pragma once
// The frames of one live conversation stream, as an asynchronous sequence the
// reader pulls from: `co_await next()` gives the next frame, nothing after the
// normal end, or throws the one error the stream ended with. Frames are kept
// in wire order until the reader takes them; the queue is bounded, and a
// reader that falls that far behind ends the stream with an error instead of
// growing memory.
//
// Cancelling (`cancel()`, the background registry, or destroying the sequence)
// aborts the request, which closes its TCP connection, and ends the stream's
// own URL session. The stream is read by an `SSEReader` (lines end at LF) into
// an `AsyncQueue` of frames. Main thread only.

#include "TolvaneKit/core/AsyncQueue.h"
#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/networking/streams/SSELineSplitter.h"
#include "TolvaneKit/networking/streams/SessionConversationStreamFrame.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace tolvane {

class APIClient;
class Endpoint;
class InteractionRecorder;
class SSEReader;
struct HTTPResponseHead;
struct SSEEvent;

/// The reader fell more than the bound behind the stream.
class SessionConversationFrameQueueFullError : public std::runtime_error {
public:
    SessionConversationFrameQueueFullError() : std::runtime_error("The conversation stream queue overflowed.") {}
};

struct SessionConversationStreamLimits {
    qint64 idleTimeoutMs = 70'000;  // time allowed between two arrivals of data
    qint64 totalTimeoutMs = 75'000; // the whole transfer
    qsizetype maxQueuedFrames = 65'536;
    qsizetype maxLineBytes = SSELineSplitter::kMaxLineBytes;
};

class SessionConversationFrameSequence : public QObject {
    Q_OBJECT
public:
    /// Prepares the rendering of a run of events before its cursor frame.
    using WarmHook = std::function<void(const QList<SessionConversationEvent>& batch, const QString& machine)>;

    ~SessionConversationFrameSequence() override;

    /// The next frame; nothing once the stream ended normally. Throws the
    /// stream's error (after the frames before it were taken). One reader.
    QCoro::Task<std::optional<SessionConversationStreamFrame>> next();
    /// Stops the stream; a waiting or later `next()` throws CancelledError.
    void cancel();
    /// Stops the stream and resumes a waiting `next()` now rather than from
    /// the event loop (it throws CancelledError), for an owner that goes
    /// away. The reader may destroy this sequence before the call returns.
    void cancelNow();

    bool isFinished() const { return m_queue.isFinished(); }
    /// The HTTP status of an answer that was not an event stream (a 401 shows
    /// here, so the caller can stop instead of reopening).
    std::optional<int> refusedStatus() const { return m_refusedStatus; }
    qsizetype queuedCount() const { return m_queue.size(); }

Q_SIGNALS:
    /// A frame was queued, or the stream ended.
    void frameAvailable();
    void finished();

private:
    friend class SessionConversationFrameStream;
    SessionConversationFrameSequence(QString machine, WarmHook warm, SessionConversationStreamLimits limits);

    /// What the stream reports to the interaction telemetry: the request
    /// (once, with the answer's status or 0 when none came) and the open and
    /// close of an accepted stream.
    struct Telemetry {
        QPointer<InteractionRecorder> recorder;
        std::function<void(InteractionRecorder&, int status, std::optional<qint64> networkMs)> recordRequest;
        QString machine;
        QString cli;
        QString id;
    };

    struct CancelHandle;
    void registerInBackground();
    void setTelemetry(Telemetry telemetry) { m_telemetry = std::move(telemetry); }
    void open(APIClient client, Endpoint endpoint);
    /// The request is about to be sent: counts it in flight.
    void requestStarting(const APIClient& client, const QString& path);
    void recordRequest(int status);
    std::exception_ptr accept(const HTTPResponseHead& head);
    /// Why an answer that is not an event stream was refused: a refusing
    /// status as `APIError::fromStatus`; a success status with another
    /// content type as `APIError::decoding("conversation stream", ...)` whose
    /// detail names the status and the type.
    static std::exception_ptr refusal(int status, const QByteArray& contentType);
    void consumeEvent(SSEEvent&& event);
    void finish(std::exception_ptr error);

    QString m_machine;
    WarmHook m_warm;
    std::shared_ptr<CancelHandle> m_handle;
    QUuid m_registration;
    std::unique_ptr<APIClient> m_client; // for the request's telemetry span
    AsyncQueue<SessionConversationStreamFrame> m_queue;
    SSEReader* m_reader; // a child
    QList<SessionConversationEvent> m_batch;
    std::optional<int> m_refusedStatus;
    Telemetry m_telemetry;
    bool m_requestPending = false; // started and not yet recorded
    bool m_openRecorded = false;
};

} // namespace tolvane
