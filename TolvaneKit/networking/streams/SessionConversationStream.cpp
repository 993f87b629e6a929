#include "TolvaneKit/networking/streams/SessionConversationStream.h"

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/streams/StreamRequestBuilder.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkReply>

#include <utility>

namespace tolvane {

// Everything one open stream owns. A plain QObject (no signals of its own):
// it is the context of the reply's connections and the parent of the
// stream's URL session, and it outlives the `Events` handle while a reader
// waits or the request is still being built.
struct SessionConversationStream::Events::State : QObject, std::enable_shared_from_this<State> {
    explicit State(Limits l) : limits(l), splitter(l.maxLineBytes, SSELineSplitter::LineEnds::any) {}

    Limits limits;
    CancellationToken token;
    QPointer<URLSession> session;
    QPointer<QNetworkReply> reply;
    SSELineSplitter splitter;
    QStringList pending; // data texts of the frame being read
    qsizetype pendingBytes = 0; // their UTF-8 size, line ends included
    QList<Element> buffer;
    bool finished = false;
    bool accepted = false;
    bool wakeScheduled = false;
    std::shared_ptr<Waker> waiter;

    void start(const URLRequest& request)
    {
        if (finished) return;
        URLSessionConfiguration configuration;
        configuration.maxConnectionsPerHost = 1;
        configuration.requestTimeoutMs = limits.requestTimeoutMs;
        configuration.resourceTimeoutMs = limits.resourceTimeoutMs;
        session = new URLSession(configuration, this);
        QNetworkReply* started = session->start(request, token);
        if (!started) {
            end(std::make_exception_ptr(URLError(URLError::cancelled, URLError::defaultDescription(URLError::cancelled))));
            return;
        }
        reply = started;
        connect(started, &QNetworkReply::readyRead, this, [this] { onReadyRead(); });
        connect(started, &QNetworkReply::finished, this, [this] { onFinished(); });
    }

    // The status decides before any byte of the body is read.
    bool accept()
    {
        if (accepted) return true;
        const int status = URLSession::headOf(reply).statusCode;
        if (status != 0 && (status < 200 || status > 299)) {
            end(std::make_exception_ptr(APIError::httpStatus(status, QString())));
            return false;
        }
        accepted = true;
        return true;
    }

    void onReadyRead()
    {
        if (finished || !reply) return;
        if (!accept()) return;
        if (!reply->isOpen()) return; // a failed reply has nothing more to read
        const QByteArray bytes = reply->readAll();
        try {
            splitter.feed(bytes, [this](const QString& line) {
                consumeLine(line);
                return !finished;
            });
        } catch (...) {
            end(std::current_exception());
        }
    }

    void onFinished()
    {
        if (finished || !reply) return;
        const std::optional<URLError> failure = URLSession::failureOf(reply);
        if (!accepted && failure && URLSession::headOf(reply).statusCode == 0) {
            end(std::make_exception_ptr(*failure)); // no answer at all
            return;
        }
        onReadyRead(); // the head and any bytes not read yet
        if (finished) return;
        if (failure) {
            end(std::make_exception_ptr(*failure)); // the body broke off
            return;
        }
        try {
            splitter.finish([this](const QString& line) {
                consumeLine(line);
                return !finished;
            });
        } catch (...) {
            end(std::current_exception());
            return;
        }
        dispatch(); // a last frame without its closing empty line
        end(nullptr);
    }

    static qsizetype utf8Size(QStringView text)
    {
        qsizetype n = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            n += u < 0x80 ? 1 : u < 0x800 ? 2 : c.isSurrogate() ? 2 : 3; // a pair counts 4
        }
        return n;
    }

    // Lines end at LF, CR or CRLF (the splitter's `LineEnds::any`).
    void consumeLine(const QString& line)
    {
        if (finished) return;
        if (line.isEmpty()) {
            dispatch();
        } else if (line.startsWith(u"data:")) {
            QStringView text = QStringView(line).mid(5);
            auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
            while (!text.isEmpty() && blank(text.front())) text = text.mid(1);
            while (!text.isEmpty() && blank(text.back())) text.chop(1);
            pendingBytes += utf8Size(text) + (pending.isEmpty() ? 0 : 1);
            if (pendingBytes > limits.maxEventDataBytes) throw SSEEventTooLargeError();
            pending.append(text.toString());
        }
        // "event:", "id:", "retry:", comments and anything else: ignored.
    }

    void dispatch()
    {
        if (pending.isEmpty()) return;
        std::optional<SessionConversationEvent> event = decode(pending);
        pending = QStringList(); // a large event's storage goes with it
        pendingBytes = 0;
        if (event) deliver(std::move(*event));
    }

    void deliver(Element element)
    {
        if (finished) return;
        if (buffer.size() >= limits.maxBufferedElements) {
            end(std::make_exception_ptr(BufferFullError()));
            return;
        }
        buffer.append(std::move(element));
        scheduleWake();
    }

    // The one way out: a failure element (when given), then the end. The
    // session is invalidated and the request cancelled here, once.
    void end(std::exception_ptr failure)
    {
        if (finished) return;
        finished = true;
        if (failure) buffer.append(Element(failure));
        if (QNetworkReply* running = reply) {
            disconnect(running, nullptr, this, nullptr);
            if (running->isRunning()) running->abort();
        }
        token.cancel(); // stops a request still being built
        if (URLSession* own = session) {
            own->invalidateAndCancel();
            own->deleteLater();
        }
        scheduleWake();
    }

    // The reader resumes later from the event loop, never inside a handler.
    void scheduleWake()
    {
        if (wakeScheduled || !waiter) return;
        wakeScheduled = true;
        std::weak_ptr<State> weak = weak_from_this();
        QTimer::singleShot(0, [weak] {
            const std::shared_ptr<State> self = weak.lock();
            if (!self) return;
            self->wakeScheduled = false;
            if (auto w = std::exchange(self->waiter, {})) w->wake();
        });
    }
};

namespace {

QCoro::Task<void> open(std::shared_ptr<SessionConversationStream::Events::State> state, APIClient client,
                       Endpoint endpoint)
{
    if (state->finished) co_return;
    URLRequest request;
    std::exception_ptr failure;
    try {
        auto building = StreamRequestBuilder::authorizedRequest(client, endpoint, "GET");
        request = co_await std::move(building);
    } catch (...) {
        failure = std::current_exception();
    }
    if (state->finished) co_return; // cancelled meanwhile
    if (failure) {
        state->end(failure);
        co_return;
    }
    request.setHeader("Accept", "text/event-stream");
    request.timeoutMs = state->limits.requestTimeoutMs;
    state->start(request);
}

} // namespace

SessionConversationStream::SessionConversationStream(APIClient client)
    : SessionConversationStream(std::move(client), Limits())
{
}

SessionConversationStream::SessionConversationStream(APIClient client, Limits limits)
    : m_client(std::move(client)), m_limits(limits)
{
}

SessionConversationStream::Events::~Events()
{
    cancel();
}

QCoro::Task<std::optional<SessionConversationStream::Element>> SessionConversationStream::Events::next()
{
    const std::shared_ptr<State> state = m_state; // the handle may go while we wait
    while (true) {
        if (!state->buffer.isEmpty()) co_return state->buffer.takeFirst();
        if (state->finished) co_return std::nullopt;
        auto waiter = std::make_shared<Waker>();
        state->waiter = waiter;
        co_await waiter->wait();
    }
}

void SessionConversationStream::Events::cancel()
{
    if (m_state->finished) return;
    m_state->buffer.clear();
    m_state->end(nullptr);
}

bool SessionConversationStream::Events::isFinished() const
{
    return m_state->finished;
}

std::unique_ptr<SessionConversationStream::Events> SessionConversationStream::events(
    const SessionConversationTarget& target, const std::optional<QString>& cursor) const
{
    auto state = std::make_shared<Events::State>(m_limits);
    std::unique_ptr<Events> events(new Events(state));
    const Endpoint endpoint =
        Endpoint::sessionEventStream(MachineID(target.machine), CLIKind(target.cli), target.id, cursor);
    open(state, m_client, endpoint);
    return events;
}

std::optional<SessionConversationEvent> SessionConversationStream::decode(const QStringList& data)
{
    if (data.isEmpty()) return std::nullopt;
    const QByteArray bytes = data.join(QLatin1Char('\n')).toUtf8();
    try {
        return SessionConversationEvent::fromBytes(bytes);
    } catch (const JsonError&) {
        // Read leniently below: this stream has always let raw control
        // characters inside texts through.
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    try {
        return SessionConversationEvent::fromJson(document.object());
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace tolvane
