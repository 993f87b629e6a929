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
// own URL session. Main thread only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/networking/streams/SSELineSplitter.h"
#include "TolvaneKit/networking/streams/SessionConversationSSEDecoder.h"
#include "TolvaneKit/networking/streams/SessionConversationStreamFrame.h"
#include "TolvaneKit/networking/transport/RequestMetricsCollector.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <qcoro/qcorotask.h>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkReply;

namespace tolvane {

class InteractionRecorder;
class URLSession;
struct URLRequest;
class Waker;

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

    bool isFinished() const { return m_finished; }
    /// The HTTP status of an answer that was not an event stream (a 401 shows
    /// here, so the caller can stop instead of reopening).
    std::optional<int> refusedStatus() const { return m_refusedStatus; }
    qsizetype queuedCount() const { return qsizetype(m_queue.size()); }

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
    /// The request is about to be sent: counts it in flight.
    void requestStarting();
    void recordRequest(int status);
    void startReading(const URLRequest& request);
    bool accept(QNetworkReply* reply);
    void onReadyRead();
    void onFinished();
    void consumeLine(const QString& line);
    void push(SessionConversationStreamFrame frame);
    void finish(std::exception_ptr error);
    void scheduleWake();

    QString m_machine;
    WarmHook m_warm;
    SessionConversationStreamLimits m_limits;
    CancellationToken m_token;
    std::shared_ptr<CancelHandle> m_handle;
    QUuid m_registration;
    QPointer<URLSession> m_session;
    QPointer<QNetworkReply> m_reply;
    SSELineSplitter m_splitter;
    SessionConversationSSEDecoder m_decoder;
    QList<SessionConversationEvent> m_batch;
    std::deque<SessionConversationStreamFrame> m_queue; // no relocation as it grows
    QByteArray m_readBuffer;
    std::exception_ptr m_error;
    bool m_finished = false;
    bool m_accepted = false;
    bool m_wakeScheduled = false;
    std::optional<int> m_refusedStatus;
    Telemetry m_telemetry;
    RequestMetricsCollector m_metrics;
    bool m_requestPending = false; // started and not yet recorded
    bool m_openRecorded = false;
    std::shared_ptr<Waker> m_waiter;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tolvane
