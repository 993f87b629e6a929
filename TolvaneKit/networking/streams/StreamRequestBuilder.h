#pragma once
// Builds the authorised request of a route for the live streams: the route's
// path resolved on the client's base URL, the route's time-out, the current
// connection-trace header and the auth provider's authorisation.
// (Stand-in until the API client offers the same as `authorizedRequest`.)

#include "TolvaneKit/networking/transport/URLRequest.h"

#include <qcoro/qcorotask.h>

namespace tolvane {

class APIClient;
class Endpoint;

namespace StreamRequestBuilder {
/// Throws APIError::badURL when no URL of the server's origin can be formed;
/// rethrows the auth provider's failure.
QCoro::Task<URLRequest> authorizedRequest(APIClient client, Endpoint endpoint, QByteArray method);
} // namespace StreamRequestBuilder

} // namespace tolvane
