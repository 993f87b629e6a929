#pragma once
// What the interaction recorder keeps of the API client that made a request:
// the server it talks to, and how to post a batch of events through it.
//
// The API client hands one of these to `InteractionRecorder::recordRequest`
// with every finished request. The recorder keeps the newest one whose host is
// not a reserved test host and uploads its event batches through `postEvents`.
// This keeps the telemetry module free of the networking module.

#include <QtCore/QByteArray>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>

namespace tolvane {

struct TelemetryClient {
    /// The client's base URL; its host decides whether uploads may use it.
    QUrl baseURL;
    /// POSTs `body` (an event batch, JSON) to "/api/home/telemetry/events" with
    /// the client's authorisation and returns the answer body. Throws the
    /// client's request errors. May be empty in tests.
    std::function<QCoro::Task<QByteArray>(QByteArray body)> postEvents;
};

/// Thrown by `TelemetryClient::postEvents` when the server refused the batch
/// for good (a 4xx status, or the sign-in is gone): sending it again would be
/// refused again, so the recorder gives it up.
class TelemetryBatchRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tolvane
