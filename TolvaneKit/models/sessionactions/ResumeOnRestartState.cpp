/*
 * Converts the state to and from its raw text by walking one shared table, so both directions stay
 * in step. Neither direction fails: a value without a row falls back to unknown.
 */
#include "TolvaneKit/models/sessionactions/ResumeOnRestartState.h"

namespace tolvane {

namespace ResumeOnRestartStates {

namespace {
struct Name {
    ResumeOnRestartState state;
    const char* raw;
};
constexpr Name names[] = {
    {ResumeOnRestartState::ok, "ok"},
    {ResumeOnRestartState::resuming, "resuming"},
    {ResumeOnRestartState::resumeFailed, "resume_failed"},
    {ResumeOnRestartState::paused, "paused"},
    {ResumeOnRestartState::unknown, "unknown"},
};
} // namespace

QString toString(ResumeOnRestartState state)
{
    for (const Name& n : names)
        if (n.state == state) return QString::fromLatin1(n.raw);
    return QStringLiteral("unknown");
}

ResumeOnRestartState fromString(const QString& raw)
{
    // The match is exact and case-sensitive, so "Paused" reads as unknown.
    for (const Name& n : names)
        if (raw == QLatin1String(n.raw)) return n.state;
    return ResumeOnRestartState::unknown;
}

} // namespace ResumeOnRestartStates

} // namespace tolvane
