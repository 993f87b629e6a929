/*
 * Gathers the facts a session's action list is built from and carries out a chosen action. `items`
 * builds the list from `context`, which combines the row, the stores and the sidebar callbacks;
 * `perform` later maps an id to a callback, a store call or the clipboard. Store calls and awaited
 * callbacks go through `runTask`, and their closures hold copies, because the performer may be
 * gone before they run. A normal restart may end as busy, and `forceRestart` or
 * `cancelBusyRestart` then settles it.
 */
#include "TolvaneMac/sessionactions/MacSessionActionPerformer.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"
#include "TolvaneKit/models/sessionactions/ResumeOnRestartMenuChoice.h"
#include "TolvaneKit/models/sessionactions/SessionActionList.h"
#include "TolvaneKit/models/sessionactions/SessionRestartPresentation.h"
#include "TolvaneKit/models/sessionactions/SessionRowCapabilities.h"
#include "TolvaneKit/models/sessionactions/SessionRudezRowInfo.h"
#include "TolvaneKit/networking/sessionactions/OpenCodeControlService.h"
#include "TolvaneKit/platform/Clipboard.h"
#include "TolvaneKit/stores/continuity/ContinuityStore.h"
#include "TolvaneKit/stores/rudez/SessionRudezCache.h"
#include "TolvaneKit/stores/sessionlifecycle/LaunchWait.h"
#include "TolvaneMac/sessionactions/MacFlowErrorText.h"

#include <QtCore/QCoreApplication>

namespace tolvane {

namespace {

// An empty row counts as not pending, so callers needn't test it first.
bool performerUpdatePending(const ContinuityRow& state)
{
    return state && state->state.kind == ContinuitySessionState::Kind::updatePending;
}

} // namespace

SessionAccessTarget MacSessionActionPerformer::target() const
{
    const FleetSearchSession& s = row.session;
    return SessionAccessTarget{s.machine, s.cli, s.sessionID, s.displayTitle()};
}

SessionHandoffSource MacSessionActionPerformer::source() const
{
    const FleetSearchSession& s = row.session;
    return SessionHandoffSource{s.machine, s.cli, s.sessionID, s.displayTitle()};
}

std::optional<QString> MacSessionActionPerformer::updateVersion(const std::optional<SessionRestartAvailability>& availability) const
{
    const FleetSearchSession& s = row.session;
    const ContinuityRow state = continuity ? continuity->state(s.machine.rawValue, s.cli.rawValue, s.sessionID) : ContinuityRow();
    if (performerUpdatePending(state)) return state->toVersion;
    if (availability && availability->behind) return availability->version;
    return std::nullopt;
}

// Reads everything afresh and stores nothing. Missing facilities and callbacks leave their fields
// at the defaults of `SessionActionContext`, so a performer with just a row still yields a usable
// context.
SessionActionContext MacSessionActionPerformer::context(const std::optional<SessionRestartAvailability>& availability) const
{
    const FleetSearchSession& s = row.session;
    const MergedSession merged = s.mergedSession();
    SessionActionContext c;
    c.live = s.live;
    c.resumable = s.resumable;
    c.inCatalog = row.inCatalog;
    c.canStartLiveTask = s.cli.canStartLiveTask();
    c.opensAsConversation = merged.opensAsConversation();
    c.permitsRemoteControl = merged.permitsRemoteControl();
    c.permitsReadOnlyView = merged.permitsReadOnlyView();
    c.permitsRuntimeKill = merged.permitsRuntimeKill();
    c.local = merged.local;
    c.attached = merged.attached;
    c.placeName = s.machineName;
    c.isPinned = row.entry && row.entry->isPinned();
    c.canMoveUp = canMoveUp;
    c.canMoveDown = canMoveDown;
    // An entry whose archive time is present but empty counts as not archived.
    c.isArchived = row.entry && row.entry->archivedAt && !row.entry->archivedAt->isEmpty();
    const bool opencode = s.cli == CLIKind::opencode();
    c.renameTitle = opencode && OpenCodeControlService::renameIsDisplayOnly(s.sessionID) ? QStringLiteral("Rename display name")
                                                                                          : QStringLiteral("Rename");
    // For a CLI other than opencode a reason is always set: the specific one when there is one,
    // else the general sentence. For opencode the field stays untouched.
    if (!opencode) {
        c.renameReason = SessionRowCapabilities::renameReason(merged);
        if (!c.renameReason)
            c.renameReason = QStringLiteral("Rename isn't available for ") + s.cli.displayName()
                + QStringLiteral(" here yet — the CLI keeps its own title.");
    }
    c.deleteReason = SessionRowCapabilities::deleteReason(merged);
    c.type = s.type;
    c.resumeChoice = ResumeOnRestartMenuChoices::make(s.type, s.resumeOnRestart.toOptional());
    // With a cache, the session's own value is handed to it along with the tag identity; without
    // one, that value is used directly.
    c.rudezRow = SessionRudezRowInfo::make(s.type, rudez ? rudez->rudez(s.tagIdentity(), s.rudez.toOptional()) : s.rudez.toOptional());
    c.hasParent = lookup && lookup->parentSession(row) != nullptr;
    c.hasWorkerCleanup = s.type == SessionType::main && s.workers && s.workers->total > 0;

    const std::optional<QString> progress = continuity ? continuity->restartProgress() : std::nullopt;
    // Progress text takes the place of the restart title while there is some.
    c.restartTitle = progress ? *progress : SessionRestartPresentation::menuTitle(std::nullopt);
    // An empty version sets no update title, so a title without a version number is never offered
    // here.
    if (const std::optional<QString> version = updateVersion(availability); version && !version->isEmpty())
        c.restartUpdateTitle = SessionRestartPresentation::menuTitle(version);
    if (availability && !availability->supported) c.restartUnsupportedReason = availability->unsupportedReason();
    // The back-online label is still shown as the title, but it marks the end of a restart and so
    // doesn't count as one in progress.
    c.restartInProgress = progress && *progress != ContinuityStore::backOnlineLabel();
    c.restartPercent = continuity ? continuity->restartPercent() : std::nullopt;

    const ContinuityRow state = continuity ? continuity->state(s.machine.rawValue, s.cli.rawValue, s.sessionID) : ContinuityRow();
    // The three continuity fields are filled only while an update is pending and a presentation
    // exists for it; in other states they keep their defaults.
    if (performerUpdatePending(state)) {
        if (const std::optional<ContinuityRowPresentation> p = ContinuityRowPresentation::make(state.copy())) {
            // Taken from the same presentation the row uses, so the menu offers restart-now and
            // cancel exactly when that presentation lists them.
            c.continuityRestartNow = p->actions.contains(ContinuityRowPresentation::Action::restartNow);
            c.continuityCancelQueue = p->actions.contains(ContinuityRowPresentation::Action::cancelQueue);
            c.continuityAuto = p->autoToggle;
        }
    }
    if (actions.handoffTargets) c.handoffTargets = actions.handoffTargets(source());
    if (launchWait) c.handoffWaiting = launchWait->handoffWaiting(merged.machine, s.cli);
    c.handoffWaitingText = LaunchWait::text();
    c.isHandingOff = actions.isHandingOff && actions.isHandingOff(source());
    return c;
}

QList<SessionActionItem> MacSessionActionPerformer::items(const std::optional<SessionRestartAvailability>& availability) const
{
    return SessionActionList::build(context(availability));
}

void MacSessionActionPerformer::report(const QString& text) const
{
    if (onError) onError(text);
}

// A task owner that was never set or has been destroyed leaves the pointer null, and the
// application object takes over. A coroutine lambda reads its captures through the closure, not
// from its own frame, so whatever holds `body` has to outlive the suspended coroutine. The
// cancellation token isn't passed to the body.
void MacSessionActionPerformer::runTask(const QString& what, std::function<QCoro::Task<void>()> body) const
{
    QObject* owner = taskOwner ? taskOwner.data() : QCoreApplication::instance();
    OwnedTask::start(owner, what, [body = std::move(body)](CancellationToken) { return body(); });
}

// Works from the session as copied into this performer, not from a fresh lookup. Most cases hand
// over to a callback and return at once; those that await something start a task, so returning
// doesn't mean the action is done.
void MacSessionActionPerformer::perform(const SessionActionID& id, const std::optional<SessionRestartAvailability>&) const
{
    using C = SessionActionID::Case;
    const FleetSearchSession& s = row.session;
    const MacSessionActionPerformer self = *this;
    // Skips an unset callback, so an action the owner didn't wire up is a silent no-op.
    const auto call = [](const auto& f, const auto&... args) {
        if (f) f(args...);
    };
    switch (id.kind()) {
    case C::open:
    case C::chat: call(actions.open, s); return;
    case C::rename:
        call(actions.manageOpenCode, MacOpenCodeManagementRequest{target(), MacOpenCodeManagementRequest::Operation::rename, s.live});
        return;
    case C::pin: call(actions.organize, s, SessionOrganizationAction::pin, std::optional<SessionOrganizationKind>()); return;
    case C::unpin: call(actions.organize, s, SessionOrganizationAction::unpin, std::optional<SessionOrganizationKind>()); return;
    case C::restore:
        call(actions.organize, s, SessionOrganizationAction::restore, std::optional<SessionOrganizationKind>());
        return;
    case C::moveUp: call(onMovePinned, -1); return;
    case C::moveDown: call(onMovePinned, 1); return;
    case C::resumeOnRestart: {
        // Worked out again from the session's type and current setting, since the id doesn't carry
        // the choice. Without a choice, or without the callback, no task is started.
        const std::optional<ResumeOnRestartMenuChoice> choice = ResumeOnRestartMenuChoices::make(s.type, s.resumeOnRestart.toOptional());
        if (!choice || !actions.applyResumeOnRestart) return;
        runTask(QStringLiteral("resume on restart"), [self, choice = *choice]() -> QCoro::Task<void> {
            try {
                auto applying = self.actions.applyResumeOnRestart(self.row.session, choice);
                co_await std::move(applying);
            } catch (...) {
                // Failures are caught inside the coroutine and turned into status text, so they
                // don't leave the task as exceptions.
                self.report(QStringLiteral("Resume on restart update failed: ") + MacFlowErrorText::of(std::current_exception()));
            }
        });
        return;
    }
    case C::setType: {
        if (!actions.changeType) return;
        // The new type comes from the id and is captured by value, because `id` is a reference
        // that may be gone when the task runs.
        runTask(QStringLiteral("session type change"), [self, type = id.sessionType()]() -> QCoro::Task<void> {
            try {
                auto changing = self.actions.changeType(self.row.session, type);
                co_await std::move(changing);
            } catch (...) {
                self.report(QStringLiteral("Session type change failed: ") + MacFlowErrorText::of(std::current_exception()));
            }
        });
        return;
    }
    case C::rudezLink: call(onRudezLink); return;
    case C::openParent:
        if (lookup)
            if (const OrganizedSession* parent = lookup->parentSession(row)) call(actions.open, parent->session);
        return;
    case C::viewOnly: call(actions.viewOnly, target()); return;
    case C::restart: restart(false); return;
    case C::restartUpdate: restart(true); return;
    case C::restartNow:
    case C::cancelQueuedRestart:
    case C::autoUpdate: {
        if (!continuity) return;
        // The state is read again at the moment of the choice, since it may have changed after the
        // list was built. If it has gone, nothing happens.
        const ContinuityRow state = continuity->state(s.machine.rawValue, s.cli.rawValue, s.sessionID);
        if (!state) return;
        // The task gets a guarded pointer and a copy of the state: the store may be destroyed
        // before the task starts, and `state` ends with this block.
        QPointer<ContinuityStore> store = continuity;
        const ContinuitySessionState st = *state;
        if (id.kind() == C::restartNow) {
            runTask(QStringLiteral("restart now"), [store, st]() -> QCoro::Task<void> {
                if (!store) co_return;
                auto restarting = store->restartNow(st);
                co_await std::move(restarting);
            });
        } else if (id.kind() == C::cancelQueuedRestart) {
            runTask(QStringLiteral("cancel queued restart"), [store, st]() -> QCoro::Task<void> {
                if (!store) co_return;
                auto cancelling = store->cancelQueuedRestart(st);
                co_await std::move(cancelling);
            });
        } else {
            const std::optional<ContinuityRowPresentation> p = ContinuityRowPresentation::make(st);
            // `autoToggle` has two levels: absent means the setting isn't offered and nothing is
            // done, while a present value is the current setting. A present true is sent to the
            // store as false, and the reverse.
            if (!p || !p->autoToggle) return;
            const bool next = !*p->autoToggle;
            runTask(QStringLiteral("automatic update"), [store, st, next]() -> QCoro::Task<void> {
                if (!store) co_return;
                auto setting = store->setAuto(st, next);
                co_await std::move(setting);
            });
        }
        return;
    }
    case C::control: call(actions.control, s); return;
    case C::resumeOn: call(actions.resumeOn, target()); return;
    case C::handoffTarget: call(actions.handoff, source(), id.cli()); return;
    case C::shareLink: call(onShareLink); return;
    case C::archive: call(onArchive); return;
    case C::cleanUpAgents: call(onCleanUpWorkers); return;
    case C::kill: call(actions.kill, target()); return;
    case C::deleteSession: call(actions.deleteSaved, s); return;
    case C::copyID:
        if (clipboard) clipboard->setText(s.sessionID);
        return;
    // These kinds have no effect here. The last six are the ones `isHeaderOnly` accepts in the
    // card rules. The switch has no default, so a compiler that checks enum switches can point out
    // a kind added later.
    case C::changeType:
    case C::handoff:
    case C::handoffWaiting:
    case C::selectMessages:
    case C::readHistory:
    case C::stopTurn:
    case C::openCodeControls:
    case C::showHelperTraffic:
    case C::showToolSteps: return;
    }
}

// Asks for a restart that may be refused because the session is working. A busy outcome goes to
// `onRestartBusy` and produces no notice; any other outcome reports its notice, if it has one, in
// place of the progress text.
void MacSessionActionPerformer::restart(bool update) const
{
    const QString title = row.session.displayTitle();
    report(QStringLiteral("Restarting ") + title + QStringLiteral("…"));
    if (!continuity) return;
    const MacSessionActionPerformer self = *this;
    runTask(QStringLiteral("session restart"), [self, update, title]() -> QCoro::Task<void> {
        // Checked inside the task, because the store may have been destroyed after `restart`
        // returned.
        QPointer<ContinuityStore> store = self.continuity;
        if (!store) co_return;
        const FleetSearchSession& s = self.row.session;
        // The last argument is the force flag: false here, true in `forceRestart`.
        auto restarting = store->restartSession(s.machine.rawValue, s.cli.rawValue, s.sessionID, update, false);
        const SessionRestartOutcome outcome = co_await std::move(restarting);
        if (std::holds_alternative<SessionRestartOutcome::Busy>(outcome.value)) {
            if (self.onRestartBusy) self.onRestartBusy();
            co_return;
        }
        if (const std::optional<QString> notice = outcome.notice(title)) self.report(*notice);
    });
}

// Differs from `restart` in passing true as the force flag, and in reporting neither progress nor
// outcome itself.
void MacSessionActionPerformer::forceRestart(bool update) const
{
    if (!continuity) return;
    const MacSessionActionPerformer self = *this;
    runTask(QStringLiteral("forced session restart"), [self, update]() -> QCoro::Task<void> {
        QPointer<ContinuityStore> store = self.continuity;
        if (!store) co_return;
        const FleetSearchSession& s = self.row.session;
        auto restarting = store->restartSession(s.machine.rawValue, s.cli.rawValue, s.sessionID, update, true);
        co_await std::move(restarting);
    });
}

void MacSessionActionPerformer::cancelBusyRestart() const
{
    if (!continuity) return;
    const FleetSearchSession& s = row.session;
    // The store's cancel call takes no session, so the prompt is first checked to belong to this
    // one. Without the check, cancelling here could drop another session's prompt.
    if (continuity->busyRestart(s.machine.rawValue, s.cli.rawValue, s.sessionID)) continuity->cancelBusyRestart();
}

// Calls one of the two callbacks, never both, so the target isn't killed twice.
void MacSessionActionPerformer::killConfirmed() const
{
    if (actions.killConfirmed) actions.killConfirmed(target());
    else if (actions.kill) actions.kill(target());
}

} // namespace tolvane
