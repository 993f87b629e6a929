/*
 * Builds, names, compares and hashes action identifiers. The makers set the case first and then
 * the one value that goes with it; the naming, equality and hash functions look at a carried value
 * only when carriesType or carriesCLI says the case has one.
 */
#include "TolvaneKit/models/sessionactions/SessionActionID.h"

#include <QtCore/QHashFunctions>

namespace tolvane {

namespace {
// Indexed by the position of the case in the enum, so a case inserted or moved there needs the
// same change here. The text for deleteSession is "delete".
constexpr const char* caseNames[SessionActionID::caseCount] = {
    "open",          "rename",           "pin",          "unpin",          "moveUp",
    "moveDown",      "resumeOnRestart",  "changeType",   "setType",        "rudezLink",
    "openParent",    "viewOnly",         "restart",      "restartUpdate",  "restartNow",
    "cancelQueuedRestart", "autoUpdate", "chat",         "control",        "resumeOn",
    "handoff",       "handoffTarget",    "handoffWaiting", "shareLink",    "archive",
    "restore",       "cleanUpAgents",    "kill",         "delete",         "copyID",
    "selectMessages", "readHistory",     "stopTurn",     "openCodeControls", "showHelperTraffic",
    "showToolSteps",
};
} // namespace

SessionActionID SessionActionID::setType(SessionType type)
{
    SessionActionID id(Case::setType);
    id.m_type = type;
    return id;
}

SessionActionID SessionActionID::handoffTarget(CLIKind cli)
{
    SessionActionID id(Case::handoffTarget);
    id.m_cli = std::move(cli);
    return id;
}

SessionActionID SessionActionID::handoffWaiting(CLIKind cli)
{
    SessionActionID id(Case::handoffWaiting);
    id.m_cli = std::move(cli);
    return id;
}

QString SessionActionID::debugName() const
{
    const QString name = QString::fromLatin1(caseNames[int(m_case)]);
    if (carriesType()) return name + QLatin1Char('(') + SessionTypes::toString(m_type) + QLatin1Char(')');
    if (carriesCLI()) return name + QLatin1Char('(') + m_cli.rawValue + QLatin1Char(')');
    return name;
}

bool operator==(const SessionActionID& a, const SessionActionID& b)
{
    if (a.m_case != b.m_case) return false;
    if (a.carriesType()) return a.m_type == b.m_type;
    if (a.carriesCLI()) return a.m_cli == b.m_cli;
    return true;
}

// Must hash nothing that operator== ignores, or equal identifiers could get different hashes. So
// setType adds the text of its type, while open adds only its position.
size_t qHash(const SessionActionID& id, size_t seed) noexcept
{
    size_t h = qHashMulti(seed, int(id.kind()));
    if (id.carriesType()) return qHashMulti(h, SessionTypes::toString(id.sessionType()));
    if (id.carriesCLI()) return qHashMulti(h, id.cli().rawValue);
    return h;
}

} // namespace tolvane
