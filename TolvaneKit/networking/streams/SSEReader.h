#pragma once
// The one reader of a server-sent-event answer ("text/event-stream"): builds
// the authorised GET of a route, sends it on a URL session of its own (no
// cookie jar, no cache, one connection, idle and whole-transfer limits),
// judges the answer's head once before any event, cuts the body into lines
// and lines into events as the bytes arrive, and hands each event to its
// owner. The conversation frame sequence and the plain event reader are
// both built on it; each keeps its events in an `AsyncQueue`.
//
// The stream ends once (`ended`): normally at the end of the body, or with
// the error of the head check, the transport, the line or event bounds, or
// an `event` handler that threw. `end()` ends it from outside. At the end
// the request is aborted (closing its connection) and the URL session
// invalidated, once; a request still being built is dropped. Main thread
// only.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/networking/streams/SSEEventAssembler.h"
#include "TolvaneKit/networking/streams/SSELineSplitter.h"
#include "TolvaneKit/networking/transport/HTTPResponseHead.h"
#include "TolvaneKit/networking/transport/RequestMetricsCollector.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>

class QNetworkReply;

namespace tolvane {

class APIClient;
class Endpoint;
class URLSession;
struct URLRequest;

class SSEReader : public QObject {
    Q_OBJECT
public:
    /// Bytes the transport reads ahead of the event handlers at most.
    static constexpr qint64 kReadAheadBytes = 1024 * 1024;

    struct Options {
        qint64 idleTimeoutMs = 70'000;  // time allowed between two arrivals of data
        qint64 totalTimeoutMs = 75'000; // the whole transfer
        qsizetype maxLineBytes = SSELineSplitter::kMaxLineBytes;
        SSELineSplitter::LineEnds lineEnds = SSELineSplitter::LineEnds::lf;
        qsizetype maxEventDataBytes = SSEEventAssembler::kMaxEventDataBytes;
        SSEEventAssembler::DataText dataText = SSEEventAssembler::DataText::oneSpace;
        /// An event the body ends without its closing empty line is handed
        /// over too (the event-stream rule drops it).
        bool deliverUnfinishedEvent = false;
    };

    struct Handlers {
        /// The request is built and about to be sent.
        std::function<void(const URLRequest&)> starting;
        /// Judges the answer's head, once, before any event: an error ends
        /// the stream with it. Empty: every answer is read.
        std::function<std::exception_ptr(const HTTPResponseHead&)> accept;
        /// One completed event. May throw to end the stream with the error.
        std::function<void(SSEEvent&&)> event;
        /// The end, once: nullptr at the normal end of the body. Called
        /// before the request is closed.
        std::function<void(std::exception_ptr)> ended;
    };

    SSEReader(Options options, Handlers handlers, QObject* parent = nullptr);
    ~SSEReader() override;

    /// Builds the authorised GET of `endpoint` ("Accept: text/event-stream",
    /// the idle limit as its time-out) and sends it. A failure to build the
    /// request ends the stream with it.
    void open(APIClient client, Endpoint endpoint);
    /// Ends the stream with `error` (nullptr: a normal end); nothing when it
    /// already ended.
    void end(std::exception_ptr error);
    bool isEnded() const { return m_ended; }
    /// Network time of the request once it finished, when known.
    std::optional<qint64> networkMilliseconds() const { return m_metrics.networkMilliseconds(); }

private:
    static QCoro::Task<void> build(QPointer<SSEReader> reader, APIClient client, Endpoint endpoint);
    void start(const URLRequest& request);
    bool accept(QNetworkReply* reply);
    void onReadyRead();
    void onFinished();
    bool consumeLine(QByteArrayView line);
    void close();

    Options m_options;
    Handlers m_handlers;
    CancellationToken m_token;
    QPointer<URLSession> m_session;
    QPointer<QNetworkReply> m_reply;
    SSELineSplitter m_splitter;
    SSEEventAssembler m_assembler;
    QByteArray m_readBuffer;
    RequestMetricsCollector m_metrics;
    bool m_ended = false;
    bool m_closed = false;
    bool m_accepted = false;
};

} // namespace tolvane
