/*
 * Stands in for the rail's real actions with lambdas that append text lines to one shared log, so
 * a test can compare what was triggered, with which session and in which order. Sessions from
 * railSession go into railEntry and railRow to make the rows under test. recordingActions fills
 * the action bundle and recordRowCallbacks the performer's own callbacks; given the same log,
 * their lines interleave in call order. The lambdas hold the log by shared pointer, so it stays
 * alive as long as any of them does.
 */
#pragma once
// Rows and a recording action bundle for the rail's action tests.

#include "TolvaneKit/models/organizer/OrganizedSession.h"
#include "TolvaneMac/sessionactions/MacSessionActionPerformer.h"

#include <QtCore/QStringList>

#include <memory>
#include <stdexcept>

namespace tolvane::test {

// The machine and cli strings serve as both raw identifier and display name, and the remaining
// values are constants, so rows differ just by what the test passes.
inline FleetSearchSession railSession(const QString& machine, const QString& cli, const QString& id, bool live,
                                      const QString& title = QStringLiteral("A session"))
{
    FleetSearchSession::Fields f;
    f.machine = MachineID(machine);
    f.machineName = machine;
    f.cli = CLIKind(cli);
    f.cliName = cli;
    f.sessionID = id;
    f.title = title;
    f.live = live;
    f.resumable = true;
    f.cwd = QStringLiteral("/tmp");
    f.lastUsedAt = QStringLiteral("2026-12-17T10:00:00Z");
    return FleetSearchSession(std::move(f));
}

// Identity is copied from the session so that entry and session agree on machine, cli and id. A
// false flag leaves its field at the default instead of writing a value.
inline SessionOrganizationEntry railEntry(const FleetSearchSession& s, bool pinned, bool archived = false)
{
    SessionOrganizationEntry e;
    e.machine = s.machine.rawValue;
    e.cli = s.cli.rawValue;
    e.id = s.sessionID;
    if (pinned) e.pinned = true;
    if (archived) e.archivedAt = QStringLiteral("2026-12-01T00:00:00Z");
    return e;
}

inline OrganizedSession railRow(FleetSearchSession s, std::optional<SessionOrganizationEntry> entry = std::nullopt)
{
    OrganizedSession r;
    r.session = std::move(s);
    r.entry = std::move(entry);
    return r;
}

/// Every call of the bundle and of the row callbacks, as one line each.
struct RailActionLog {
    QStringList lines;
    /// Thrown by changeType / applyResumeOnRestart when set.
    std::optional<QString> failure;
};

inline MacOrganizerActions recordingActions(std::shared_ptr<RailActionLog> log, bool withConfirmedKill = true)
{
    MacOrganizerActions a;
    a.open = [log](const FleetSearchSession& s) { log->lines << "open " + s.id(); };
    a.control = [log](const FleetSearchSession& s) { log->lines << "control " + s.id(); };
    a.viewOnly = [log](const SessionAccessTarget& t) { log->lines << "viewOnly " + t.id(); };
    a.kill = [log](const SessionAccessTarget& t) { log->lines << "kill " + t.id(); };
    a.resumeOn = [log](const SessionAccessTarget& t) { log->lines << "resumeOn " + t.id(); };
    // The session kind is left out of the line, so a test on this log can't tell two kinds apart.
    a.organize = [log](const FleetSearchSession& s, SessionOrganizationAction action, std::optional<SessionOrganizationKind>) {
        log->lines << "organize " + SessionOrganizationActions::toString(action) + " " + s.id();
    };
    a.manageOpenCode = [log](const MacOpenCodeManagementRequest& r) { log->lines << "manageOpenCode " + r.target.id(); };
    a.deleteSaved = [log](const FleetSearchSession& s) { log->lines << "deleteSaved " + s.id(); };
    // The two hand-off queries answer with constants and log nothing, so asking them doesn't
    // disturb the expected lines.
    a.handoffTargets = [](const SessionHandoffSource&) { return QList<CLIKind>{CLIKind(QStringLiteral("codex"))}; };
    a.isHandingOff = [](const SessionHandoffSource&) { return false; };
    a.handoff = [log](const SessionHandoffSource& s, const CLIKind& cli) { log->lines << "handoff " + s.id() + " " + cli.rawValue; };
    // The line is written before the failure check, so a failing call still shows up as attempted.
    // Failure is read from the shared log at call time, which lets a test set it after building
    // the bundle. The exception travels through the returned task and reaches whoever awaits it.
    a.changeType = [log](FleetSearchSession s, SessionType type) -> QCoro::Task<void> {
        log->lines << "changeType " + s.id() + " " + SessionTypes::toString(type);
        if (log->failure) throw std::runtime_error(log->failure->toStdString());
        co_return;
    };
    a.applyResumeOnRestart = [log](FleetSearchSession s, ResumeOnRestartMenuChoice) -> QCoro::Task<void> {
        log->lines << "applyResumeOnRestart " + s.id();
        if (log->failure) throw std::runtime_error(log->failure->toStdString());
        co_return;
    };
    // With false, killConfirmed stays unset, which gives a test the bundle without that action.
    if (withConfirmedKill) a.killConfirmed = [log](const SessionAccessTarget& t) { log->lines << "killConfirmed " + t.id(); };
    return a;
}

inline void recordRowCallbacks(MacSessionActionPerformer& p, std::shared_ptr<RailActionLog> log)
{
    p.onCleanUpWorkers = [log] { log->lines << "cleanUp"; };
    p.onArchive = [log] { log->lines << "archiveConfirm"; };
    p.onRestartBusy = [log] { log->lines << "restartBusy"; };
    p.onShareLink = [log] { log->lines << "shareLink"; };
    p.onRudezLink = [log] { log->lines << "rudez"; };
    p.onError = [log](const QString& text) { log->lines << "status " + text; };
    // The signed step is kept, so a step of -1 logs "move -1".
    p.onMovePinned = [log](int step) { log->lines << "move " + QString::number(step); };
}

} // namespace tolvane::test
