#pragma once
// The one server call the machine requests need: a POST of a JSON body to a
// route with the owner's authorisation, giving the body of a 2xx answer and
// throwing the request's APIError otherwise (a refused answer as
// APIError::httpStatus with its text, a restarting server, a signed-out
// owner, a transport failure, a cancellation).

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <QtCore/QByteArray>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tolvane {

using ServerPost = std::function<QCoro::Task<QByteArray>(Endpoint endpoint, QByteArray body)>;

/// Reads a 2xx answer body as `T`; a body that does not read throws
/// APIError::decoding naming `what` (the route's path).
template <class T> T decodeServerAnswer(const QByteArray& body, const QString& what)
{
    try {
        return json::decode<T>(json::parse(body), QString());
    } catch (const JsonError& e) {
        throw APIError::decoding(what, e.text());
    }
}

} // namespace tolvane
