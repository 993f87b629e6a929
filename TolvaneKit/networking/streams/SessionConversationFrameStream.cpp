#include "TolvaneKit/networking/streams/SessionConversationFrameStream.h"

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/RequestTelemetrySpan.h"
#include "TolvaneKit/networking/streams/StreamRequestBuilder.h"
#include "TolvaneKit/networking/transport/ResumeNetworkPolicy.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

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

    // Request telemetry: counted in flight now, recorded once with the
    // answer's status (0 when none came).
    const RequestTelemetrySpan span(client, request.url.path(), QStringLiteral("GET"));
    sequence->m_telemetry.recordRequest = [span](InteractionRecorder& recorder, int status,
                                                 std::optional<qint64> networkMs) {
        span.record(recorder, status, networkMs);
    };
    sequence->requestStarting();
    sequence->startReading(request);
}

InteractionRecorder* SessionConversationFrameStream::recorder() const
{
    return m_recorderSet ? m_recorder : &InteractionRecorder::shared();
}

std::unique_ptr<SessionConversationFrameSequence> SessionConversationFrameStream::frames(
    const SessionConversationTarget& target, const std::optional<QString>& cursor) const
{
    std::unique_ptr<SessionConversationFrameSequence> sequence(
        new SessionConversationFrameSequence(target.machine, m_warm, m_limits));
    SessionConversationFrameSequence::Telemetry telemetry;
    telemetry.recorder = recorder();
    telemetry.machine = target.machine;
    telemetry.cli = target.cli;
    telemetry.id = target.id;
    sequence->setTelemetry(std::move(telemetry));
    sequence->registerInBackground();
    const Endpoint endpoint =
        Endpoint::sessionEventStream(MachineID(target.machine), CLIKind(target.cli), target.id, cursor);
    open(sequence.get(), m_client, endpoint, m_limits.idleTimeoutMs);
    return sequence;
}

} // namespace tolvane
