#pragma once
// The live half of a session's chat: one server-sent-event connection per
// call of `frames`, on a URL session of its own (no cookie jar, no cache,
// idle and whole-transfer limits), read as it arrives by an `SSEReader` into
// frames and a pull sequence. After each run of events the warm-up hook
// prepares their rendering before the cursor frame is handed over (not when
// the cursor frame says `reset`). There is no retry inside one sequence: the reader
// opens a new one from its latest cursor.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/streams/SessionConversationFrameSequence.h"

#include <memory>
#include <optional>

namespace tolvane {

class SessionConversationFrameStream {
public:
    explicit SessionConversationFrameStream(APIClient client, SessionConversationStreamLimits limits = {})
        : m_client(std::move(client)), m_limits(limits)
    {
    }

    const APIClient& client() const { return m_client; }

    /// Called on the main thread with a run's events, in arrival order,
    /// before the cursor frame that closes the run. Empty: no warm-up.
    void setWarmStreamBatch(SessionConversationFrameSequence::WarmHook hook) { m_warm = std::move(hook); }
    /// Request, open and close records go to this recorder (the process-wide
    /// one by default; null: nothing is recorded).
    void setRecorder(InteractionRecorder* recorder)
    {
        m_recorder = recorder;
        m_recorderSet = true;
    }

    /// Opens the stream at once. An absent or empty cursor is left out of
    /// the query. Dropping the sequence tears the connection down.
    std::unique_ptr<SessionConversationFrameSequence> frames(const SessionConversationTarget& target,
                                                             const std::optional<QString>& cursor) const;

private:
    InteractionRecorder* recorder() const;

    APIClient m_client;
    SessionConversationStreamLimits m_limits;
    SessionConversationFrameSequence::WarmHook m_warm;
    InteractionRecorder* m_recorder = nullptr;
    bool m_recorderSet = false;
};

} // namespace tolvane
