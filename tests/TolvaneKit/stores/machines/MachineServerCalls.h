/*
 * Stands in for the app's real networking when the machine stores are tested. A request is built
 * by the authorize function for a base URL, goes through the URL session, and its answer is
 * checked for status before the bytes are used. postJson hands back the raw bytes and getJson a
 * decoded value; the three adapters at the end wrap them in the function types the stores take.
 * The session is passed as a plain pointer, so it has to outlive the functions made here and their
 * running tasks.
 */
#pragma once
// The server calls of the machine stores, made straight on a URL session to
// the stand-in server: requests resolved against its base URL, refused
// answers thrown as the API error of their status and body.

#include "TolvaneKit/diagnostics/NativeErrorEntry.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/machines/MachineDisplayAPI.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/machines/MachineCLIScanStore.h"
#include "TolvaneKit/stores/machines/MachineDisplayStore.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"

#include <QtCore/QUrl>

namespace tolvane::test {

// Adds no credentials: the request gets a URL, a method and a timeout, nothing else. The base is
// captured by value, so the function can outlive the caller's QUrl.
inline MachineDisplayAPI::Authorize authorizeAt(QUrl base)
{
    return [base](Endpoint endpoint, QByteArray method) -> QCoro::Task<URLRequest> {
        URLRequest request;
        // The path is joined on as text, not resolved as a relative link: a base ending in "/x"
        // with the path "/api" gives "/x/api", where QUrl::resolved would drop the "/x".
        request.url = QUrl(base.toString() + endpoint.path());
        request.method = method;
        // The interval is in seconds and may have a fraction: 2.5 becomes 2500 ms. The cast cuts
        // off what is left below a millisecond.
        request.timeoutMs = qint64(endpoint.requestTimeoutInterval(QString::fromLatin1(method)) * 1000);
        co_return request;
    };
}

inline MachineDisplayAPI displayAPI(URLSession* session, QUrl base)
{
    return MachineDisplayAPI(authorizeAt(base), [session](URLRequest request) -> QCoro::Task<URLSessionResponse> {
        QCoro::Task<URLSessionResponse> performed = session->data(std::move(request));
        co_return co_await std::move(performed);
    });
}

inline QCoro::Task<QByteArray> postJson(URLSession* session, QUrl base, Endpoint endpoint, QByteArray body)
{
    const MachineDisplayAPI::Authorize authorize = authorizeAt(base);
    QCoro::Task<URLRequest> authorized = authorize(endpoint, "POST");
    URLRequest request = co_await std::move(authorized);
    request.setHeader("Content-Type", "application/json");
    request.body = std::move(body);
    QCoro::Task<URLSessionResponse> performed = session->data(std::move(request));
    const URLSessionResponse response = co_await std::move(performed);
    const int status = response.head.statusCode;
    // 200 and 299 pass, 199 and 300 throw. Checking before the return keeps an error body from
    // being taken for an answer.
    if (status < 200 || status > 299) throw APIError::fromResponse(status, response.data);
    co_return response.data;
}

template <class T> QCoro::Task<T> getJson(URLSession* session, QUrl base, Endpoint endpoint)
{
    const MachineDisplayAPI::Authorize authorize = authorizeAt(base);
    QCoro::Task<URLRequest> authorized = authorize(endpoint, "GET");
    URLRequest request = co_await std::move(authorized);
    QCoro::Task<URLSessionResponse> performed = session->data(std::move(request));
    const URLSessionResponse response = co_await std::move(performed);
    const int status = response.head.statusCode;
    if (status < 200 || status > 299) throw APIError::fromResponse(status, response.data);
    // The path goes along with the bytes to the decoder. A refused answer has thrown by now, so
    // its body is not decoded as T.
    co_return decodeServerAnswer<T>(response.data, endpoint.path());
}

inline MachineRegistryStore::Fetch registryAt(URLSession* session, QUrl base)
{
    // The token is unnamed and unused, so cancelling it does not stop this request.
    return [session, base](CancellationToken) {
        return getJson<MachineRegistryResponse>(session, base, Endpoint::railPath(QStringLiteral("/api/home/machines")));
    };
}

inline ServerPost postDataAt(URLSession* session, QUrl base)
{
    return [session, base](Endpoint endpoint, QByteArray body) { return postJson(session, base, endpoint, body); };
}

inline MachineDisplayStore::ReportError reportAt(URLSession* session, QUrl base)
{
    return [session, base](NativeErrorEntry entry) -> QCoro::Task<void> {
        // The answer's bytes are dropped, but a refused post still throws its APIError to whoever
        // awaits the report.
        QCoro::Task<QByteArray> posted = postJson(session, base, Endpoint::appLog(), entry.toJsonBytes());
        co_await std::move(posted);
    };
}

} // namespace tolvane::test
