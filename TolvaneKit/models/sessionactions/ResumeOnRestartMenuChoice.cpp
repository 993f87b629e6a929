/*
 * Decides which resume-on-restart row a session's menu offers, from its type and its saved record,
 * and how that row is labelled and ticked.
 */
#include "TolvaneKit/models/sessionactions/ResumeOnRestartMenuChoice.h"

namespace tolvane::ResumeOnRestartMenuChoices {

QString label(ResumeOnRestartMenuChoice)
{
    return QStringLiteral("Resume on restart");
}

bool isChecked(ResumeOnRestartMenuChoice choice)
{
    return choice != ResumeOnRestartMenuChoice::turnOn;
}

std::optional<ResumeOnRestartMenuChoice> make(const std::optional<SessionType>& type,
                                              const std::optional<SessionResumeOnRestart>& status)
{
    // An absent type passes as if it were a main session.
    if (type && *type != SessionType::main) return std::nullopt;
    if (!status) return ResumeOnRestartMenuChoice::turnOn;
    // Tested before `enabled`, so an unsupported session is not offered `turnOn`.
    if (status->supported == false) return std::nullopt;
    if (status->enabled != true) return ResumeOnRestartMenuChoice::turnOn;
    // Reached only when enabled: a record that is paused but not enabled has already given
    // `turnOn`.
    if (status->state == ResumeOnRestartState::paused) return ResumeOnRestartMenuChoice::resumeNow;
    return ResumeOnRestartMenuChoice::turnOff;
}

} // namespace tolvane::ResumeOnRestartMenuChoices
