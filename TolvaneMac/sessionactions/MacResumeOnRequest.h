#pragma once
// The request that opens the resume-on sheet for one saved session. Two
// requests for the same session have the same identity.

#include "TolvaneKit/models/sessions/SessionAccessTarget.h"

namespace tolvane {

struct MacResumeOnRequest {
    SessionAccessTarget target;

    /// "resume-on/" + machine|cli|id.
    QString id() const { return QStringLiteral("resume-on/") + target.id(); }
    bool operator==(const MacResumeOnRequest&) const = default;
};

} // namespace tolvane
