#pragma once
// The state of a session's resume-on-restart mark.

#include <QtCore/QString>

namespace tolvane {

enum class ResumeOnRestartState { ok, resuming, resumeFailed, paused, unknown };

namespace ResumeOnRestartStates {
QString toString(ResumeOnRestartState state);
/// Never fails: any text that is not a raw value reads as `unknown`.
ResumeOnRestartState fromString(const QString& raw);
} // namespace ResumeOnRestartStates

} // namespace tolvane
