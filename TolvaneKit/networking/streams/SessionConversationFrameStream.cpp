#include "TolvaneKit/networking/streams/SessionConversationFrameStream.h"

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/streams/StreamRequestBuilder.h"

namespace tolvane {

QCoro::Task<void> SessionConversationFrameStream::open(QPointer<SessionConversationFrameSequence> sequence, APIClient client, Endpoint endpoint,
                             qint64 idleTimeoutMs)
{
    if (!sequence || sequence->isFinished()) co_return;
    URLRequest request;
    std::exception_ptr failure;
    try {
        request = co_await StreamRequestBuilder::authorizedRequest(client, endpoint, "GET");
    } catch (...) {
        failure = std::current_exception();
    }
    if (!sequence || sequence->isFinished()) co_return;
    if (failure) {
        sequence->finish(failure);
        co_return;
    }
    request.setHeader("Accept", "text/event-stream");
    // The stream's own idle limit replaces the route's shorter one.
    request.timeoutMs = idleTimeoutMs;
    sequence->startReading(request);
}

std::unique_ptr<SessionConversationFrameSequence> SessionConversationFrameStream::frames(
    const SessionConversationTarget& target, const std::optional<QString>& cursor) const
{
    std::unique_ptr<SessionConversationFrameSequence> sequence(
        new SessionConversationFrameSequence(target.machine, m_warm, m_limits));
    sequence->registerInBackground();
    const Endpoint endpoint =
        Endpoint::sessionEventStream(MachineID(target.machine), CLIKind(target.cli), target.id, cursor);
    open(sequence.get(), m_client, endpoint, m_limits.idleTimeoutMs);
    return sequence;
}

} // namespace tolvane
