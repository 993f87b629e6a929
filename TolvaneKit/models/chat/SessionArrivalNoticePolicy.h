#pragma once
// Whether a newly arrived session earns a notice.

#include "TolvaneKit/models/organizer/SessionType.h"

#include <optional>

namespace tolvane::SessionArrivalNoticePolicy {

/// Only enabled notices, for main sessions not created on this device.
inline bool shouldNotify(const std::optional<SessionType>& type, bool enabled, bool createdOnThisDevice)
{
    return enabled && !createdOnThisDevice && type == SessionType::main;
}

} // namespace tolvane::SessionArrivalNoticePolicy
