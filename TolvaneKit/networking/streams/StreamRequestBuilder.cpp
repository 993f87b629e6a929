/*
 * Has the API client authorise the endpoint's request, then sets the caller's method on it as raw
 * bytes before handing it back.
 */
#include "TolvaneKit/networking/streams/StreamRequestBuilder.h"

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

QCoro::Task<URLRequest> StreamRequestBuilder::authorizedRequest(APIClient client, Endpoint endpoint, QByteArray method)
{
    URLRequest request = co_await client.authorizedRequest(endpoint, QString::fromLatin1(method));
    request.method = method;
    co_return request;
}

} // namespace tolvane
