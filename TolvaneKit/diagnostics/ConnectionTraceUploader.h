#pragma once
// Sends the ring's traces home in one batch: the caller's extra traces first,
// then the ring's (newest first), cut to the last 60, with the session the
// server should deliver them into, if any. POST
// "/api/home/diagnostics/connection-trace" (60 s). The ring keeps its traces.
// Every failure (transport, status, sign-out, an answer that does not read)
// is thrown as the client's APIError; nothing is retried.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/diagnostics/ConnectionTraceBatch.h"
#include "TolvaneKit/diagnostics/ConnectionTraceUploadResponse.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace tolvane {

class ConnectionTraceRing;

class ConnectionTraceUploader {
public:
    explicit ConnectionTraceUploader(APIClient client);

    /// The batch `send` posts.
    static ConnectionTraceBatch batch(const QList<ConnectionTrace>& ringTraces, const QList<ConnectionTrace>& extra,
                                      std::optional<ConnectionTraceBatch::DeliverTo> deliverTo);

    QCoro::Task<ConnectionTraceUploadResponse> send(std::shared_ptr<ConnectionTraceRing> ring, QList<ConnectionTrace> extra,
                                                    std::optional<ConnectionTraceBatch::DeliverTo> deliverTo,
                                                    CancellationToken token = CancellationToken::none()) const;

private:
    APIClient m_client;
};

} // namespace tolvane
