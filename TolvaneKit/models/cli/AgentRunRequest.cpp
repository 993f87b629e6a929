/*
 * Builds the body of a one-shot agent run in one ordered writer, which the object and byte forms
 * both share.
 */
#include "TolvaneKit/models/cli/AgentRunRequest.h"

namespace tolvane {

json::ObjectWriter AgentRunRequest::toWriter() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    w.set(QStringLiteral("prompt"), prompt);
    w.setOptional(QStringLiteral("cwd"), cwd);
    w.setOptional(QStringLiteral("timeoutMs"), timeoutMs);
    return w;
}

} // namespace tolvane
