#pragma once
// The latest good tail answer of the view that shows it.

#include "TolvaneKit/models/sessions/SessionTailResponse.h"

#include <optional>

namespace tolvane {

class SessionTailSnapshotState {
public:
    explicit SessionTailSnapshotState(std::optional<SessionTailResponse> latest = std::nullopt)
        : m_latest(std::move(latest))
    {
    }

    const std::optional<SessionTailResponse>& latest() const { return m_latest; }
    /// Replaces any earlier answer.
    void record(SessionTailResponse response) { m_latest = std::move(response); }
    /// Forgets the last answer so that no older tail is shown beside a failure.
    void clearForFailure() { m_latest.reset(); }

private:
    std::optional<SessionTailResponse> m_latest;
};

} // namespace tolvane
