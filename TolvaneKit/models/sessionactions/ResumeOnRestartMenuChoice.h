#pragma once
// The resume-on-restart row a session's action menu offers: turn the mark on,
// turn it off, or resume a paused session now.

#include "TolvaneKit/models/organizer/SessionType.h"
#include "TolvaneKit/models/sessionactions/SessionResumeOnRestart.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class ResumeOnRestartMenuChoice { turnOn, turnOff, resumeNow };

namespace ResumeOnRestartMenuChoices {

/// "Resume on restart" for every choice.
QString label(ResumeOnRestartMenuChoice choice);
/// False for `turnOn`, true for `turnOff` and `resumeNow`.
bool isChecked(ResumeOnRestartMenuChoice choice);

/// None for workers and automations and for a record whose `supported` is
/// false; `turnOn` without a record or when not enabled; `resumeNow` when
/// paused; otherwise `turnOff`.
std::optional<ResumeOnRestartMenuChoice> make(const std::optional<SessionType>& type,
                                              const std::optional<SessionResumeOnRestart>& status);

} // namespace ResumeOnRestartMenuChoices
} // namespace tolvane
