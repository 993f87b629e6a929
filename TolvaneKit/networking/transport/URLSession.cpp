#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>

#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/networking/transport/RequestMetricsCollector.h"
#include "TolvaneKit/networking/transport/ResponseLimits.h"

#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

namespace tolvane {

namespace {

constexpr const char* kFailureProperty = "tolvane.failureCode";

QString hostKey(const QUrl& url)
{
    return url.host().toLower() + QLatin1Char(':') + QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const auto port = [](const QUrl& u) { return u.port(u.scheme().toLower() == QLatin1String("https") ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           port(a) == port(b);
}

void failWith(QNetworkReply* reply, int code)
{
    if (!reply->property(kFailureProperty).isValid()) reply->setProperty(kFailureProperty, code);
    if (reply->isRunning()) reply->abort();
}

URLError mapQtError(QNetworkReply::NetworkError error, const QString& qtText)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError: return URLError(URLError::cancelled, URLError::defaultDescription(URLError::cancelled));
    case QNetworkReply::TimeoutError: return URLError(URLError::timedOut, URLError::defaultDescription(URLError::timedOut));
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return URLError(URLError::cannotConnectToHost, URLError::defaultDescription(URLError::cannotConnectToHost));
    case QNetworkReply::HostNotFoundError:
        return URLError(URLError::cannotFindHost, URLError::defaultDescription(URLError::cannotFindHost));
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
        return URLError(URLError::networkConnectionLost, URLError::defaultDescription(URLError::networkConnectionLost));
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return URLError(URLError::notConnectedToInternet, URLError::defaultDescription(URLError::notConnectedToInternet));
    case QNetworkReply::SslHandshakeFailedError:
        return URLError(URLError::secureConnectionFailed, URLError::defaultDescription(URLError::secureConnectionFailed));
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return URLError(URLError::httpTooManyRedirects, URLError::defaultDescription(URLError::httpTooManyRedirects));
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return URLError(URLError::unsupportedURL, URLError::defaultDescription(URLError::unsupportedURL));
    default: return URLError(URLError::unknown, qtText.isEmpty() ? URLError::defaultDescription(URLError::unknown) : qtText);
    }
}

} // namespace

URLSession::URLSession(URLSessionConfiguration configuration, QObject* parent)
    : QObject(parent)
    , m_configuration(configuration)
    , m_manager(new QNetworkAccessManager(this))
{
    m_manager->setCookieJar(nullptr);
    m_manager->setCache(nullptr);
    m_manager->setAutoDeleteReplies(false);
}

URLSession::~URLSession()
{
    invalidateAndCancel();
}

std::optional<URLError> URLSession::failureOf(QNetworkReply* reply)
{
    const QVariant forced = reply->property(kFailureProperty);
    if (forced.isValid()) {
        const int code = forced.toInt();
        return URLError(code, code == URLError::badURL ? QStringLiteral("redirect to another origin refused")
                                                       : URLError::defaultDescription(code));
    }
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError) return std::nullopt;
    const bool hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // Content, protocol and server errors that carry an HTTP status are answers.
    const bool transportLevel = int(error) < 200;
    if (hasStatus && !transportLevel) return std::nullopt;
    if (!hasStatus && !transportLevel && error != QNetworkReply::UnknownContentError)
        return URLError(URLError::badServerResponse, URLError::defaultDescription(URLError::badServerResponse));
    return mapQtError(error, reply->errorString());
}

HTTPResponseHead URLSession::headOf(QNetworkReply* reply)
{
    HTTPResponseHead head;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    head.statusCode = status.isValid() ? status.toInt() : 0;
    head.url = reply->url();
    for (const auto& pair : reply->rawHeaderPairs()) head.headers.append({pair.first, pair.second});
    return head;
}

QList<URLSession::TaskInfo> URLSession::tasks() const
{
    QList<TaskInfo> out;
    for (const TaskInfo& t : m_running)
        if (t.reply) out.append(t);
    return out;
}

void URLSession::cancelTasks(const std::function<bool(const QByteArray&)>& which)
{
    const auto running = tasks();
    for (const TaskInfo& t : running)
        if (t.reply && (!which || which(t.method))) failWith(t.reply, URLError::cancelled);
}

void URLSession::finishTasksAndInvalidate()
{
    m_invalidated = true;
    // Waiting requests were never started: they fail as cancelled.
    auto waiting = m_waiting;
    m_waiting.clear();
    for (const auto& list : waiting)
        for (const auto& w : list) w->wake();
}

void URLSession::invalidateAndCancel()
{
    finishTasksAndInvalidate();
    cancelTasks();
}

QCoro::Task<void> URLSession::admit(QString host, CancellationToken token)
{
    const int cap = std::max(1, m_configuration.maxConnectionsPerHost);
    while (m_activePerHost.value(host, 0) >= cap) {
        auto waker = std::make_shared<Waker>();
        m_waiting[host].append(waker);
        QObject context;
        connect(token.state(), &CancellationState::cancelled, &context, [waker] { waker->wake(); });
        QPointer<URLSession> self(this);
        co_await waker->wait();
        if (!self) throw URLError(URLError::cancelled, URLError::defaultDescription(URLError::cancelled));
        m_waiting[host].removeAll(waker);
        if (token.isCancelled() || m_invalidated)
            throw URLError(URLError::cancelled, URLError::defaultDescription(URLError::cancelled));
    }
    ++m_activePerHost[host];
}

void URLSession::release(const QString& host)
{
    int& active = m_activePerHost[host];
    active = std::max(0, active - 1);
    auto& waiting = m_waiting[host];
    if (!waiting.isEmpty()) {
        auto next = waiting.takeFirst();
        next->wake();
    }
}

void URLSession::track(QNetworkReply* reply, const QByteArray& method, const QString& host, bool admitted)
{
    m_running.append(TaskInfo{method, reply});
    QPointer<URLSession> self(this);
    connect(reply, &QNetworkReply::finished, this, [self, reply, host, admitted] {
        if (!self) return;
        self->m_running.removeIf([reply](const TaskInfo& t) { return t.reply == reply || !t.reply; });
        if (admitted) self->release(host);
    });
}

QNetworkReply* URLSession::start(const URLRequest& request, CancellationToken token, const URLTaskOptions& options)
{
    // Streams run as long as they are fed and carry no deadline; a request
    // read through `start` that does carry one keeps it.
    return startOne(request, token, options, /*qtFollowsRedirects=*/true, std::nullopt, request.deadlineMs);
}

QNetworkReply* URLSession::startOne(const URLRequest& request, CancellationToken token, const URLTaskOptions& options,
                                    bool qtFollowsRedirects, std::optional<qint64> bodyLimit,
                                    std::optional<qint64> deadlineMs)
{
    if (m_invalidated) return nullptr;
    QNetworkRequest q(request.url);
    for (const auto& [name, value] : request.headers) q.setRawHeader(name, value);
    q.setAttribute(QNetworkRequest::RedirectPolicyAttribute, qtFollowsRedirects
                                                                 ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                                 : QNetworkRequest::ManualRedirectPolicy);
    q.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    q.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    q.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    q.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    q.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    q.setMaximumRedirectsAllowed(10);

    QNetworkReply* reply = nullptr;
    if (request.body) reply = m_manager->sendCustomRequest(q, request.method, *request.body);
    else if (request.method == "GET") reply = m_manager->get(q);
    else if (request.method == "HEAD") reply = m_manager->head(q);
    else if (request.method == "DELETE") reply = m_manager->deleteResource(q);
    else reply = m_manager->sendCustomRequest(q, request.method);

    if (options.metrics) options.metrics->track(reply);
    if (options.uploadProgress) connect(reply, &QNetworkReply::uploadProgress, reply, options.uploadProgress);

    const QUrl origin = request.url;
    connect(reply, &QNetworkReply::redirected, reply, [reply, origin](const QUrl& target) {
        const QUrl resolved = origin.resolved(target);
        if (sameOrigin(origin, resolved)) Q_EMIT reply->redirectAllowed();
        else failWith(reply, URLError::badURL);
    });

    const std::optional<qint64> idle = request.timeoutMs ? request.timeoutMs : m_configuration.requestTimeoutMs;
    if (idle && *idle > 0) {
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        timer->setInterval(int(std::min<qint64>(*idle, std::numeric_limits<int>::max())));
        connect(timer, &QTimer::timeout, reply, [reply] { failWith(reply, URLError::timedOut); });
        const auto restart = [timer] { timer->start(); };
        connect(reply, &QNetworkReply::downloadProgress, timer, restart);
        connect(reply, &QNetworkReply::uploadProgress, timer, restart);
        connect(reply, &QNetworkReply::metaDataChanged, timer, restart);
        connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
        timer->start();
    }
    std::optional<qint64> overall = m_configuration.resourceTimeoutMs;
    if (deadlineMs && *deadlineMs > 0 && (!overall || *overall <= 0 || *deadlineMs < *overall)) overall = deadlineMs;
    if (overall && *overall > 0) {
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, reply, [reply] { failWith(reply, URLError::timedOut); });
        connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
        timer->start(int(std::min<qint64>(*overall, std::numeric_limits<int>::max())));
    }
    if (bodyLimit && *bodyLimit >= 0) {
        const qint64 limit = *bodyLimit;
        // A declared length past the limit ends the request before its body.
        connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > limit) failWith(reply, URLError::dataLengthExceedsMaximum);
        });
    }
    QPointer<QNetworkReply> guarded(reply);
    connect(token.state(), &CancellationState::cancelled, reply, [guarded] {
        if (guarded) failWith(guarded, URLError::cancelled);
    });
    track(reply, request.method, hostKey(request.url), false);
    if (token.isCancelled()) failWith(reply, URLError::cancelled);
    return reply;
}

namespace {

/// How far the network thread may read ahead of `data`'s reader.
constexpr qint64 kReadAheadBytes = 1024 * 1024;

/// Holds the network thread to `bytes` ahead of the reader. A reply passes
/// its read buffer size to the network thread only when it changes after the
/// request has started there, and a request with a body starts there only
/// from the event loop, so a size set at once never reaches it: such a reply's
/// buffer grew without bound (a send answered with hundreds of megabytes held
/// them all). So the size is set at once (a request without a body has
/// started), again from the event loop right after the queued start, and
/// again once the request has gone out (a start that waited longer).
void boundReadAhead(QNetworkReply* reply, qint64 bytes)
{
    reply->setReadBufferSize(bytes);
    const QPointer<QNetworkReply> guarded(reply);
    QMetaObject::invokeMethod(
        reply, [guarded, bytes] { if (guarded) guarded->setReadBufferSize(bytes); }, Qt::QueuedConnection);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [reply, bytes] { reply->setReadBufferSize(bytes); });
}

bool isFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

/// The next hop of a redirect, as Qt's own following makes it: 307 and 308
/// keep the method and body, HEAD stays HEAD, everything else becomes a GET
/// without a body.
URLRequest redirectedRequest(const URLRequest& from, const QUrl& target, int status)
{
    URLRequest next = from;
    next.url = target;
    if (status == 307 || status == 308) return next;
    if (from.method != "HEAD") next.method = "GET";
    if (next.body) {
        next.body.reset();
        next.removeHeader("Content-Type");
        next.removeHeader("Content-Length");
    }
    return next;
}

} // namespace

QCoro::Task<URLSessionResponse> URLSession::data(URLRequest request, CancellationToken token, URLTaskOptions options)
{
    if (token.isCancelled() || m_invalidated)
        throw URLError(URLError::cancelled, URLError::defaultDescription(URLError::cancelled));
    const QString host = hostKey(request.url);
    co_await admit(host, token);
    // One admission for the whole chain (every hop stays on the origin).
    QPointer<URLSession> self(this);
    const auto releaseAdmission = qScopeGuard([self, host] {
        if (self) self->release(host);
    });
    constexpr int kMaxRedirects = 10;
    const QUrl origin = request.url;
    URLRequest hop = std::move(request);
    for (int redirects = 0;; ++redirects) {
        if (!self) throw URLError(URLError::cancelled, URLError::defaultDescription(URLError::cancelled));
        QNetworkReply* reply = startOne(hop, token, options, /*qtFollowsRedirects=*/false,
                                        ResponseLimits::bodyLimit(hop),
                                        ResponseLimits::deadlineMs(hop, m_configuration.requestTimeoutMs));
        if (!reply) throw URLError(URLError::cancelled, URLError::defaultDescription(URLError::cancelled));
        // The body is taken out of the reply as it arrives, with the reply's
        // own buffer bounded: the network thread reads no further ahead than
        // that (left alone it reads a huge body at wire speed into memory,
        // far ahead of a busy main thread), and the first piece past the
        // limit ends the request without reading on.
        const qint64 limit = ResponseLimits::bodyLimit(hop);
        const auto received = std::make_shared<QByteArray>();
        boundReadAhead(reply, kReadAheadBytes);
        connect(reply, &QIODevice::readyRead, reply, [reply, received, limit] {
            if (received->size() + reply->bytesAvailable() > limit) {
                failWith(reply, URLError::dataLengthExceedsMaximum);
                return;
            }
            received->append(reply->readAll());
        });
        // The reply may go with its session (invalidation, or the owner freeing
        // the session) before this task resumes: hold it weakly.
        const QPointer<QNetworkReply> guarded(reply);
        const auto dropReply = qScopeGuard([guarded] {
            if (guarded) guarded->deleteLater();
        });
        if (!reply->isFinished()) {
            Waker finished;
            QObject context;
            // Resume from the event loop, never inside the reply's own signal:
            // the awaiting code may finish and free the session (and so this
            // reply) while Qt is still in the middle of an abort.
            const auto wake = [&finished] { finished.wake(); };
            connect(reply, &QNetworkReply::finished, &context, wake, Qt::QueuedConnection);
            connect(reply, &QObject::destroyed, &context, wake, Qt::QueuedConnection);
            co_await finished.wait();
        }
        if (!guarded) throw URLError(URLError::cancelled, URLError::defaultDescription(URLError::cancelled));
        if (auto failure = failureOf(reply)) throw *failure;
        HTTPResponseHead head = headOf(reply);
        const QByteArray location = reply->rawHeader("Location");
        if (!isFollowedRedirect(head.statusCode) || location.isEmpty()) {
            if (received->size() + reply->bytesAvailable() > limit)
                throw URLError(URLError::dataLengthExceedsMaximum,
                               URLError::defaultDescription(URLError::dataLengthExceedsMaximum));
            received->append(reply->readAll());
            co_return URLSessionResponse{std::move(*received), std::move(head)};
        }
        if (redirects >= kMaxRedirects)
            throw URLError(URLError::httpTooManyRedirects, URLError::defaultDescription(URLError::httpTooManyRedirects));
        QUrl target(QString::fromUtf8(location));
        if (!target.isValid()) target = QUrl(QString::fromLatin1(location));
        target = hop.url.resolved(target);
        if (!target.isValid() || !sameOrigin(origin, target))
            throw URLError(URLError::badURL, QStringLiteral("redirect to another origin refused"));
        hop = redirectedRequest(hop, target, head.statusCode);
    }
}

} // namespace tolvane
