/*
 * Writes a target's machine and CLI id as a JSON request body.
 */
#include "TolvaneKit/models/cli/CLISignInTargetBody.h"

namespace tolvane {

json::ObjectWriter CLISignInTargetBody::toWriter() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    return w;
}

} // namespace tolvane
