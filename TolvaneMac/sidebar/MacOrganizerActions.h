#pragma once
// What a row of the session rail (or the session action sheet) can do to its
// session: one bundle of operations that the sidebar fills from its own
// state. Members are empty when the host offers no such operation.

#include "TolvaneKit/models/organizer/SessionOrganizationAction.h"
#include "TolvaneKit/models/organizer/SessionOrganizationKind.h"
#include "TolvaneKit/models/organizer/SessionType.h"
#include "TolvaneKit/models/sessionactions/ResumeOnRestartMenuChoice.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoff.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneMac/sessionactions/MacOpenCodeManagementRequest.h"
#include "TolvaneMac/sessionactions/MacResumeOnRequest.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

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
    /// The CLIs the session can be handed to, in display order.
    std::function<QList<CLIKind>(const SessionHandoffSource&)> handoffTargets;
    /// A hand-off from this session runs now.
    std::function<bool(const SessionHandoffSource&)> isHandingOff;
    std::function<void(const SessionHandoffSource&, const CLIKind&)> handoff;
    /// Changes the session's type on the server; throws with the server's message.
    std::function<QCoro::Task<void>(FleetSearchSession, SessionType)> changeType;
    /// Applies a resume-on-restart choice; throws on failure.
    std::function<QCoro::Task<void>(FleetSearchSession, ResumeOnRestartMenuChoice)> applyResumeOnRestart;
    /// Optional: absent when the window gives no confirmed kill.
    std::function<void(const SessionAccessTarget&)> killConfirmed;
};

} // namespace tolvane
