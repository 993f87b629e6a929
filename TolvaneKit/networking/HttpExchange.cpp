/*
 * Sends a request through Qt and sorts the finished reply into an answer or an exception. `send`
 * fixes the cookie, redirect and cache rules on its own copy of the request, waits, checks for
 * cancellation, and only then looks at the network error. HTTP error statuses such as 404 come
 * back as ordinary answers, so callers must check `status` themselves.
 */
#include "TolvaneKit/networking/HttpExchange.h"

#include "TolvaneKit/networking/TransportError.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <qcoro/qcoronetworkreply.h>

#include <cmath>
#include <memory>

namespace tolvane::HttpExchange {

namespace {

TransportError transportFailure(QNetworkReply::NetworkError code, const QString& text)
{
    using K = TransportError::Kind;
    switch (code) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer time-out aborts this way
        return TransportError(K::timedOut, text, code);
    case QNetworkReply::ConnectionRefusedError: return TransportError(K::cannotConnect, text, code);
    case QNetworkReply::RemoteHostClosedError: return TransportError(K::connectionLost, text, code);
    default: return TransportError(K::other, text, code);
    }
}

/// Failures of the connection itself (network, proxy, protocol), as opposed
/// to HTTP error statuses, which are answers.
bool isTransportFailure(QNetworkReply::NetworkError code)
{
    // Qt groups its codes by hundreds: ConnectionRefusedError (1) and ProtocolUnknownError (301)
    // count as transport failures, while ContentNotFoundError (203) is an HTTP answer.
    const int c = int(code);
    return (c >= 1 && c < 200) || (c >= 300 && c < 400);
}

} // namespace

QList<QByteArray> Answer::headerValues(const QByteArray& name) const
{
    QList<QByteArray> out;
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) out.append(value);
    return out;
}

std::optional<QByteArray> Answer::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

void setTimeout(QNetworkRequest& request, double seconds)
{
    // Zero would switch Qt's time-out off, so zero, negative, infinite and NaN values become 60
    // seconds.
    if (!std::isfinite(seconds) || seconds <= 0) seconds = 60;
    // The cap of one day gives 86,400,000 ms, which fits an int; an uncapped large value could
    // overflow the conversion.
    request.setTransferTimeout(int(std::min(seconds, 24.0 * 3600) * 1000));
}

QCoro::Task<Answer> send(QNetworkAccessManager& manager, QNetworkRequest request, QByteArray method, QByteArray body,
                         CancellationToken token)
{
    token.throwIfCancelled();
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    // The reply is released through the event loop because the coroutine may resume from inside
    // one of the reply's own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        body.isEmpty() ? manager.sendCustomRequest(request, method) : manager.sendCustomRequest(request, method, body),
        [](QNetworkReply* r) { r->deleteLater(); });
    token.bind(reply.get());
    if (!reply->isFinished()) co_await qCoro(reply.get()).waitForFinished();
    // Must come before the error is read: an aborted reply reports OperationCanceledError, which
    // `transportFailure` would turn into a time-out.
    token.throwIfCancelled();

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportFailure(error) || !status.isValid()) {
        if (error == QNetworkReply::NoError) throw TransportError(TransportError::Kind::other, QStringLiteral("no HTTP response"));
        throw transportFailure(error, reply->errorString());
    }
    Answer answer;
    answer.status = status.toInt();
    answer.body = reply->readAll();
    answer.finalUrl = reply->url();
    answer.headers = reply->rawHeaderPairs();
    co_return answer;
}

} // namespace tolvane::HttpExchange
