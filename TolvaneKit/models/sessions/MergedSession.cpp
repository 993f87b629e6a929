#include "TolvaneKit/models/sessions/MergedSession.h"

#include "TolvaneKit/models/organizer/SessionOrganizationEntry.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

#include <QtCore/QTimeZone>

namespace tolvane {

// Permissions, comparing the CLI key exactly with "openrouter" and "opencode":
//
// | cli          | tmuxName, machine   | conversation | read-only view | control, kill     |
// | openrouter   | any                 | yes          | no             | no                |
// | opencode     | both absent         | yes          | yes            | yes unless local  |
// | opencode     | at least one set    | no           | yes            | yes unless local  |
// | other kinds  | both absent         | yes          | no             | no                |
// | other kinds  | at least one set    | no           | yes            | yes unless local  |

namespace {
bool isOpenRouter(const CLIKind& cli)
{
    return cli.rawValue == QLatin1String("openrouter");
}
bool isOpenCode(const CLIKind& cli)
{
    return cli.rawValue == QLatin1String("opencode");
}
} // namespace

QString MergedSession::id() const
{
    return SessionKeys::identityKey(location(), cli, sessionID);
}

MachineID MergedSession::location() const
{
    return machine.value_or(MachineID::server());
}

QDateTime MergedSession::createdDate() const
{
    return QDateTime::fromSecsSinceEpoch(created, QTimeZone::utc());
}

bool MergedSession::isNamed() const
{
    return !title.isEmpty() && title != sessionID;
}

QString MergedSession::displayTitle() const
{
    return isNamed() ? title : SessionKeys::untitledTitle(cli);
}

bool MergedSession::opensAsConversation() const
{
    if (isOpenRouter(cli)) return true;
    return !tmuxName && !machine;
}

bool MergedSession::permitsReadOnlyView() const
{
    if (isOpenCode(cli)) return true;
    return !isOpenRouter(cli) && (tmuxName || machine);
}

bool MergedSession::permitsRemoteControl() const
{
    return !local && permitsReadOnlyView();
}

bool MergedSession::permitsRuntimeKill() const
{
    return permitsRemoteControl();
}

bool MergedSession::isAgent(const SessionOrganizationEntry* orgEntry)
{
    return orgEntry && orgEntry->kind == SessionOrganizationKind::agent;
}

bool MergedSession::isPinned(const SessionOrganizationEntry* orgEntry)
{
    return orgEntry && orgEntry->isPinned();
}

bool MergedSession::isArchived(const SessionOrganizationEntry* orgEntry)
{
    return orgEntry && orgEntry->isArchived();
}

size_t qHash(const MergedSession& s, size_t seed)
{
    return ValueHash::combine(seed, s.tmuxName, s.cli, s.sessionID, s.title, s.attached, s.created, s.machine,
                              s.local);
}

} // namespace tolvane
