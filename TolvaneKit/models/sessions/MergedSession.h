#pragma once
// One session as the session lists and action menus reason about it: a live
// tmux session and the saved record of the same CLI session folded into one
// value. Never sent to or read from the server.

#include "TolvaneKit/models/sessions/SessionKeys.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionOrganizationEntry;

struct MergedSession {
    /// The live tmux session that runs this CLI session, when one does.
    std::optional<QString> tmuxName;
    CLIKind cli;
    QString sessionID;
    QString title;
    bool attached = false;
    /// Creation time in whole seconds since 1970.
    qint64 created = 0;
    /// None means the home server.
    std::optional<MachineID> machine;
    /// The session belongs to this computer itself.
    bool local = false;

    /// The session identity key; a missing machine writes "server".
    QString id() const;
    /// `machine`, or "server" when it is absent.
    MachineID location() const;
    QDateTime createdDate() const;
    /// `title` is not empty and differs from `sessionID` (exact text).
    bool isNamed() const;
    /// `title` when named, otherwise "Untitled <CLI> session".
    QString displayTitle() const;

    /// What the owner may do with the session; see the table in MergedSession.cpp.
    bool opensAsConversation() const;
    bool permitsReadOnlyView() const;
    bool permitsRemoteControl() const;
    bool permitsRuntimeKill() const;

    /// Questions about the session's organisation entry (null when none).
    static bool isAgent(const SessionOrganizationEntry* orgEntry);
    static bool isPinned(const SessionOrganizationEntry* orgEntry);
    static bool isArchived(const SessionOrganizationEntry* orgEntry);

    bool operator==(const MergedSession&) const = default;
};

size_t qHash(const MergedSession& session, size_t seed = 0);

} // namespace tolvane
