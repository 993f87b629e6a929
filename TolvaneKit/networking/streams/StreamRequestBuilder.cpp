#include "TolvaneKit/networking/streams/StreamRequestBuilder.h"

#include "TolvaneKit/diagnostics/ConnectionTraceContext.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

QCoro::Task<URLRequest> StreamRequestBuilder::authorizedRequest(APIClient client, Endpoint endpoint, QByteArray method)
{
    const QUrl base = client.baseURL();
    QString root = base.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    const QUrl url(root + endpoint.path(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port())
        throw APIError::badURL(endpoint.path());

    URLRequest request;
    request.url = url;
    request.method = method;
    request.timeoutMs = qint64(endpoint.requestTimeoutInterval(QString::fromLatin1(method)) * 1000.0);
    if (const auto trace = ConnectionTraceContext::currentTraceId())
        request.setHeader(ConnectionTraceContext::headerName, trace->toUtf8());
    co_await client.auth()->authorize(request);
    co_return request;
}

} // namespace tolvane
