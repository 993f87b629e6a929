#pragma once
// Operations on one session of the fleet store: rename (a server terminal,
// or a listed session's terminal name and chat title together, or an
// OpenCode conversation), stop, the workers of an orchestrator, the session
// type, the resume-on-restart choice and deletion after its backup. Every
// confirmed change runs a visible pass of the store; only deletion also takes
// the row off the lists at once. Main thread; a plain value over one store.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/organizer/SessionOrganizationEntry.h"
#include "TolvaneKit/models/organizer/SessionType.h"
#include "TolvaneKit/models/organizer/SessionWorkers.h"
#include "TolvaneKit/models/sessionactions/ResumeOnRestartMenuChoice.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneKit/models/sessions/MergedSession.h"
#include "TolvaneKit/models/sessions/ServerSession.h"

#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class FleetStore;

class FleetSessionOperations {
public:
    explicit FleetSessionOperations(FleetStore* store);

    static QString terminalKeptOldNamePrefix();
    static QString chatKeptOldNamePrefix();

    /// PUT the server terminal's title; a failure refreshes nothing.
    QCoro::Task<void> rename(ServerSession session, QString title) const;
    /// An OpenCode conversation through its own rename; any other session by
    /// its terminal name ("<cli>-<id>" without one) and its chat title, a 404
    /// of either counting as done. The pass runs whatever the two calls gave;
    /// exactly one failure is thrown naming the half that kept its old name.
    QCoro::Task<void> rename(MergedSession session, QString title) const;
    QCoro::Task<void> kill(ServerSession session) const;
    /// The workers in the server's order, only from an answer about this very parent.
    QCoro::Task<QList<SessionWorker>> workers(FleetSearchSession row) const;
    QCoro::Task<void> changeType(FleetSearchSession row, SessionType type) const;
    QCoro::Task<void> changeType(MachineID machine, CLIKind cli, QString id, SessionType type) const;
    QCoro::Task<void> applyResumeOnRestart(ResumeOnRestartMenuChoice choice, FleetSearchSession row) const;
    /// Refuses a row without a backup-first delete before any request; takes
    /// the row off the lists, runs a pass and returns whether the server
    /// stopped a running process first.
    QCoro::Task<bool> deleteSession(MergedSession session) const;

    /// Takes the session off the search rows and the live lists.
    void sessionRemoved(const MachineID& machine, const CLIKind& cli, const QString& id) const;
    /// Marks its search row as ended and takes it off the live lists.
    void sessionEnded(const MachineID& machine, const CLIKind& cli, const QString& id) const;

    std::optional<SessionOrganizationEntry> organizationEntry(const MergedSession& session) const;
    /// The search row's title, else the listed live session's, else its own.
    QString title(const MergedSession& session) const;

private:
    void removeLive(const MachineID& machine, const CLIKind& cli, const QString& id) const;

    QPointer<FleetStore> m_store;
};

} // namespace tolvane
