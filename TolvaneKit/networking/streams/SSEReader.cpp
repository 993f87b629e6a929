#include "TolvaneKit/networking/streams/SSEReader.h"

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/transport/URLError.h"
#include "TolvaneKit/networking/transport/URLRequest.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtNetwork/QNetworkReply>

namespace tolvane {

SSEReader::SSEReader(Options options, Handlers handlers, QObject* parent)
    : QObject(parent),
      m_options(options),
      m_handlers(std::move(handlers)),
      m_splitter(options.maxLineBytes, options.lineEnds),
      m_assembler(options.maxEventDataBytes, options.dataText)
{
}

SSEReader::~SSEReader()
{
    m_ended = true; // no handler runs from here on
    close();
}

void SSEReader::open(APIClient client, Endpoint endpoint)
{
    build(this, std::move(client), std::move(endpoint));
}

QCoro::Task<void> SSEReader::build(QPointer<SSEReader> reader, APIClient client, Endpoint endpoint)
{
    if (!reader || reader->m_ended) co_return;
    URLRequest request;
    std::exception_ptr failure;
    try {
        auto building = client.authorizedRequest(endpoint, QStringLiteral("GET"));
        request = co_await std::move(building);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!reader || reader->m_ended) co_return; // ended meanwhile
    if (failure) {
        reader->end(failure);
        co_return;
    }
    request.method = "GET";
    request.setHeader("Accept", "text/event-stream");
    // The stream's own idle limit replaces the route's shorter one.
    request.timeoutMs = reader->m_options.idleTimeoutMs;
    reader->start(request);
}

void SSEReader::start(const URLRequest& request)
{
    if (m_ended) return;
    if (m_handlers.starting) m_handlers.starting(request);
    URLSessionConfiguration configuration;
    configuration.maxConnectionsPerHost = 1;
    configuration.requestTimeoutMs = m_options.idleTimeoutMs;
    configuration.resourceTimeoutMs = m_options.totalTimeoutMs;
    m_session = new URLSession(configuration, this);
    QNetworkReply* reply = m_session->start(request, m_token);
    if (!reply) {
        end(std::make_exception_ptr(URLError(URLError::cancelled, URLError::defaultDescription(URLError::cancelled))));
        return;
    }
    m_reply = reply;
    // The network thread reads at most this far ahead of the event
    // handlers; the rest waits in the socket. Unbounded, a slow reader let
    // megabytes pile up in fresh allocations (each first touched by the
    // socket copy), which cost more than all the decoding.
    reply->setReadBufferSize(kReadAheadBytes);
    m_metrics.track(reply);
    // The head is judged as soon as it arrives, before any event.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        QNetworkReply* current = m_reply;
        if (!m_ended && current && URLSession::headOf(current).statusCode != 0) accept(current);
    });
    connect(reply, &QNetworkReply::readyRead, this, &SSEReader::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &SSEReader::onFinished);
}

bool SSEReader::accept(QNetworkReply* reply)
{
    if (m_accepted) return true;
    if (m_handlers.accept) {
        if (std::exception_ptr refusal = m_handlers.accept(URLSession::headOf(reply))) {
            end(refusal);
            return false;
        }
    }
    if (m_ended) return false;
    m_accepted = true;
    return true;
}

void SSEReader::onReadyRead()
{
    QNetworkReply* reply = m_reply;
    if (m_ended || !reply) return;
    if (!accept(reply)) return;
    // Read in chunks through one reused buffer rather than one allocation
    // the size of everything that arrived.
    constexpr qsizetype chunk = 256 * 1024;
    if (m_readBuffer.size() != chunk) m_readBuffer.resize(chunk);
    try {
        while (!m_ended && reply == m_reply && reply->isOpen() && reply->bytesAvailable() > 0) {
            const qint64 n = reply->read(m_readBuffer.data(), chunk);
            if (n <= 0) break;
            m_splitter.feedBytes(QByteArrayView(m_readBuffer.constData(), n),
                                 [this](QByteArrayView line) { return consumeLine(line); });
        }
    } catch (...) {
        end(std::current_exception());
    }
}

void SSEReader::onFinished()
{
    QNetworkReply* reply = m_reply;
    if (m_ended || !reply) return;
    const std::optional<URLError> failure = URLSession::failureOf(reply);
    if (!m_accepted && failure && URLSession::headOf(reply).statusCode == 0) {
        end(std::make_exception_ptr(*failure)); // no answer at all
        return;
    }
    onReadyRead(); // the head and any bytes not read yet
    if (m_ended) return;
    if (failure) {
        end(std::make_exception_ptr(*failure)); // the body broke off
        return;
    }
    try {
        m_splitter.finishBytes([this](QByteArrayView line) { return consumeLine(line); });
        if (!m_ended && m_options.deliverUnfinishedEvent) {
            if (std::optional<SSEEvent> event = m_assembler.takeUnfinished()) m_handlers.event(std::move(*event));
        }
    } catch (...) {
        end(std::current_exception());
        return;
    }
    end(nullptr);
}

bool SSEReader::consumeLine(QByteArrayView line)
{
    std::optional<SSEEvent> event = m_assembler.consumeBytes(line); // throws SSEEventTooLargeError
    if (event) m_handlers.event(std::move(*event));
    return !m_ended;
}

void SSEReader::end(std::exception_ptr error)
{
    if (m_ended) return;
    m_ended = true;
    const QPointer<SSEReader> self(this);
    if (m_handlers.ended) m_handlers.ended(error);
    if (self) close();
}

void SSEReader::close()
{
    if (std::exchange(m_closed, true)) return;
    if (QNetworkReply* reply = m_reply) {
        disconnect(reply, nullptr, this, nullptr);
        if (reply->isRunning()) reply->abort();
    }
    m_token.cancel(); // the reply is bound to it
    if (URLSession* session = m_session) {
        session->invalidateAndCancel();
        session->deleteLater(); // drops the manager and every connection it kept
    }
}

} // namespace tolvane
