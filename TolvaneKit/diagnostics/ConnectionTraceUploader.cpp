/*
 * Joins the caller's traces with a snapshot of the ring, encodes them as one JSON body and posts
 * it through the API client. The static batch step only assembles lists, so it needs neither a
 * client nor a ring. The send coroutine reads the ring and encodes the body before its single
 * suspension point.
 */
#include "TolvaneKit/diagnostics/ConnectionTraceUploader.h"

#include "TolvaneKit/diagnostics/ConnectionTraceRing.h"
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

ConnectionTraceUploader::ConnectionTraceUploader(APIClient client)
    : m_client(std::move(client))
{
}

ConnectionTraceBatch ConnectionTraceUploader::batch(const QList<ConnectionTrace>& ringTraces, const QList<ConnectionTrace>& extra,
                                                    std::optional<ConnectionTraceBatch::DeliverTo> deliverTo)
{
    QList<ConnectionTrace> traces = extra;
    traces += ringTraces;
    return ConnectionTraceBatch(std::move(traces), std::move(deliverTo));
}

QCoro::Task<ConnectionTraceUploadResponse> ConnectionTraceUploader::send(std::shared_ptr<ConnectionTraceRing> ring,
                                                                         QList<ConnectionTrace> extra,
                                                                         std::optional<ConnectionTraceBatch::DeliverTo> deliverTo,
                                                                         CancellationToken token) const
{
    // A null ring counts as an empty one, so extra traces can be sent alone.
    const QList<ConnectionTrace> ringTraces = ring ? ring->recent() : QList<ConnectionTrace>{};
    const QByteArray body = json::toBytes(batch(ringTraces, extra, std::move(deliverTo)).toJson());
    // The copy lives in the coroutine frame, and nothing after the co_await reads a member of this
    // object.
    const APIClient client = m_client;
    auto posting = client.post<ConnectionTraceUploadResponse>(Endpoint::connectionTrace(), body, token);
    ConnectionTraceUploadResponse answer = co_await std::move(posting);
    co_return answer;
}

} // namespace tolvane
