#pragma once
// What a row of the session rail (or the session action sheet) can do to its
// session: one bundle of operations that the sidebar fills from its own
// state. Members are empty when the host offers no such operation.

#include "TolvaneKit/models/organizer/SessionOrganizationAction.h"
#include "TolvaneKit/models/organizer/SessionOrganizationKind.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"

#include <functional>
#include <optional>

namespace tolvane {

/// The OpenCode rename/delete sheet's item.
struct MacOpenCodeManagementRequest {
    enum class Operation { rename, remove };
    SessionAccessTarget target;
    Operation operation = Operation::rename;
    bool isLive = false;
};

/// The resume-on-another-machine sheet's item.
struct MacResumeOnRequest {
    SessionAccessTarget target;
};

struct MacOrganizerActions {
    std::function<void(const FleetSearchSession&)> open;
    std::function<void(const FleetSearchSession&)> control;
    std::function<void(const SessionAccessTarget&)> viewOnly;
    std::function<void(const SessionAccessTarget&)> kill;
    std::function<void(const SessionAccessTarget&)> resumeOn;
    std::function<void(const FleetSearchSession&, SessionOrganizationAction, std::optional<SessionOrganizationKind>)>
        organize;
    std::function<void(const MacOpenCodeManagementRequest&)> manageOpenCode;
    std::function<void(const FleetSearchSession&)> deleteSaved;
    /// Optional: absent when the window gives no confirmed kill.
    std::function<void(const SessionAccessTarget&)> killConfirmed;
};

} // namespace tolvane
