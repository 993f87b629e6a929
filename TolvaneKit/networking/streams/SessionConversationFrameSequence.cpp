#include "TolvaneKit/networking/streams/SessionConversationFrameSequence.h"

#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/transport/BackgroundStreamRegistry.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkReply>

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
      m_limits(limits),
      m_handle(std::make_shared<CancelHandle>()),
      m_splitter(limits.maxLineBytes)
{
    m_handle->sequence = this;
}

SessionConversationFrameSequence::~SessionConversationFrameSequence()
{
    {
        std::lock_guard guard(m_handle->lock);
        m_handle->sequence = nullptr;
    }
    finish(std::make_exception_ptr(CancelledError()));
    *m_alive = false;
    if (auto waiter = std::exchange(m_waiter, {})) waiter->wake(); // the reader sees CancelledError
}

void SessionConversationFrameSequence::registerInBackground()
{
    std::weak_ptr<CancelHandle> handle = m_handle;
    m_registration = BackgroundStreamRegistry::shared().registerStream([handle] {
        if (auto strong = handle.lock()) strong->cancel();
    });
}

QCoro::Task<std::optional<SessionConversationStreamFrame>> SessionConversationFrameSequence::next()
{
    const std::shared_ptr<bool> alive = m_alive;
    while (true) {
        if (!m_queue.empty()) {
            SessionConversationStreamFrame frame = std::move(m_queue.front());
            m_queue.pop_front();
            co_return frame;
        }
        if (m_finished) {
            if (m_error) std::rethrow_exception(m_error);
            co_return std::nullopt;
        }
        auto waiter = std::make_shared<Waker>();
        m_waiter = waiter;
        co_await waiter->wait();
        if (!*alive) throw CancelledError();
    }
}

void SessionConversationFrameSequence::cancel()
{
    finish(std::make_exception_ptr(CancelledError())); // before the abort, so the reader sees CancelledError
    m_token.cancel();
}

void SessionConversationFrameSequence::requestStarting()
{
    if (InteractionRecorder* recorder = m_telemetry.recorder) {
        recorder->requestStarted();
        m_requestPending = true;
    }
}

void SessionConversationFrameSequence::recordRequest(int status)
{
    if (!m_requestPending) return;
    m_requestPending = false;
    InteractionRecorder* recorder = m_telemetry.recorder;
    if (recorder && m_telemetry.recordRequest) m_telemetry.recordRequest(*recorder, status, m_metrics.networkMilliseconds());
}

void SessionConversationFrameSequence::startReading(const URLRequest& request)
{
    if (m_finished) return;
    URLSessionConfiguration configuration;
    configuration.maxConnectionsPerHost = 1;
    configuration.requestTimeoutMs = m_limits.idleTimeoutMs;
    configuration.resourceTimeoutMs = m_limits.totalTimeoutMs;
    m_session = new URLSession(configuration, this);
    QNetworkReply* reply = m_session->start(request, m_token);
    if (!reply) {
        finish(std::make_exception_ptr(URLError(URLError::cancelled, URLError::defaultDescription(URLError::cancelled))));
        return;
    }
    m_reply = reply;
    m_metrics.track(reply);
    // The head is judged as soon as it arrives, before any event.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        QNetworkReply* current = m_reply;
        if (!m_finished && current && URLSession::headOf(current).statusCode != 0) accept(current);
    });
    connect(reply, &QNetworkReply::readyRead, this, &SessionConversationFrameSequence::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &SessionConversationFrameSequence::onFinished);
}

bool SessionConversationFrameSequence::accept(QNetworkReply* reply)
{
    if (m_accepted) return true;
    const HTTPResponseHead head = URLSession::headOf(reply);
    recordRequest(head.statusCode);
    const bool ok = head.statusCode >= 200 && head.statusCode <= 299
        && head.value("Content-Type").contains("text/event-stream");
    if (!ok) {
        m_refusedStatus = head.statusCode;
        finish(std::make_exception_ptr(APIError::decoding(QStringLiteral("conversation stream"),
                                                          QStringLiteral("Server did not return an authenticated event stream"))));
        return false;
    }
    m_accepted = true;
    if (InteractionRecorder* recorder = m_telemetry.recorder) {
        recorder->setBackgroundStreamScreen(QStringLiteral("chat"));
        recorder->setActiveSession(m_telemetry.machine, m_telemetry.cli, m_telemetry.id);
        recorder->record(InteractionKind::socket, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                         InteractionDetail{{QStringLiteral("state"), "open"}});
        m_openRecorded = true;
    }
    return true;
}

void SessionConversationFrameSequence::onReadyRead()
{
    QNetworkReply* reply = m_reply;
    if (m_finished || !reply) return;
    if (!accept(reply)) return;
    // Read in chunks through one reused buffer rather than one allocation
    // the size of everything that arrived.
    constexpr qsizetype chunk = 256 * 1024;
    if (m_readBuffer.size() != chunk) m_readBuffer.resize(chunk);
    try {
        while (!m_finished && reply == m_reply && reply->isOpen() && reply->bytesAvailable() > 0) {
            const qint64 n = reply->read(m_readBuffer.data(), chunk);
            if (n <= 0) break;
            m_splitter.feed(QByteArrayView(m_readBuffer.constData(), n), [this](const QString& line) {
                consumeLine(line);
                return !m_finished;
            });
        }
    } catch (...) {
        finish(std::current_exception());
    }
}

void SessionConversationFrameSequence::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (m_finished || !reply) return;
    const std::optional<URLError> failure = URLSession::failureOf(reply);
    if (!m_accepted && failure && URLSession::headOf(reply).statusCode == 0) {
        finish(std::make_exception_ptr(*failure));
        return;
    }
    onReadyRead(); // the head and any bytes not read yet
    if (m_finished) return;
    if (failure) {
        finish(std::make_exception_ptr(*failure));
        return;
    }
    try {
        m_splitter.finish([this](const QString& line) {
            consumeLine(line);
            return !m_finished;
        });
    } catch (...) {
        finish(std::current_exception());
        return;
    }
    finish(nullptr);
}

void SessionConversationFrameSequence::consumeLine(const QString& line)
{
    std::optional<SessionConversationStreamFrame> frame = m_decoder.consume(line); // throws JsonError
    if (!frame) return;
    if (const auto* event = std::get_if<SessionConversationEvent>(&*frame)) {
        if (m_warm) m_batch.append(*event); // kept only for a warm-up that will run
    } else {
        const auto& cursor = std::get<SessionConversationCursorFrame>(*frame);
        if (!cursor.reset && !m_batch.isEmpty() && m_warm) m_warm(m_batch, m_machine);
        m_batch.clear();
    }
    push(std::move(*frame));
}

void SessionConversationFrameSequence::push(SessionConversationStreamFrame frame)
{
    if (m_finished) return;
    if (qsizetype(m_queue.size()) >= m_limits.maxQueuedFrames) {
        finish(std::make_exception_ptr(SessionConversationFrameQueueFullError()));
        return;
    }
    m_queue.push_back(std::move(frame));
    scheduleWake();
    Q_EMIT frameAvailable();
}

void SessionConversationFrameSequence::scheduleWake()
{
    // The reader runs later from the event loop, never inside our handlers.
    if (m_wakeScheduled || !m_waiter) return;
    m_wakeScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_wakeScheduled = false;
        if (auto waiter = std::exchange(m_waiter, {})) waiter->wake();
    });
}

void SessionConversationFrameSequence::finish(std::exception_ptr error)
{
    if (m_finished) return;
    m_finished = true;
    m_error = error;
    recordRequest(0); // no answer came (a cancelled or failed load)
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
    if (!m_registration.isNull()) BackgroundStreamRegistry::shared().unregisterStream(m_registration);
    if (QNetworkReply* reply = m_reply) {
        disconnect(reply, nullptr, this, nullptr);
        if (reply->isRunning()) reply->abort();
    }
    m_token.cancel(); // stops a request still being built
    if (URLSession* session = m_session) {
        session->invalidateAndCancel();
        session->deleteLater(); // drops the manager and every connection it kept
    }
    scheduleWake();
    Q_EMIT frameAvailable();
    Q_EMIT finished();
}

} // namespace tolvane
