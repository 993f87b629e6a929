/*
 * Builds one configured sequence per call of frames and opens it straight away, giving the caller
 * sole ownership.
 */
#include "TolvaneKit/networking/streams/SessionConversationFrameStream.h"

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

namespace tolvane {

InteractionRecorder* SessionConversationFrameStream::recorder() const
{
    // The flag tells a recorder deliberately set to null, which turns recording off, from one
    // never set.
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
    // Telemetry and registration precede open: finish unregisters just once, so registering after
    // an early end would leave a stale entry behind.
    sequence->registerInBackground();
    const Endpoint endpoint =
        Endpoint::sessionEventStream(MachineID(target.machine), CLIKind(target.cli), target.id, cursor);
    sequence->open(m_client, endpoint);
    return sequence;
}

} // namespace tolvane
