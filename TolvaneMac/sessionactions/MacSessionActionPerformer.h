#pragma once
// The one place where a rail row becomes its list of actions and where the
// action the owner picks is carried out. A plain value, built afresh by the
// row (or the action sheet) whenever it is needed; every effect is a callback
// into the sidebar (`actions`) or the row, a call on the continuity store, or
// a write to the clipboard. Asynchronous work runs in tasks owned by
// `taskOwner` (the application object by default) that hold their own copy of
// the performer, so they finish after the row is gone.
//
// `perform(kill)` kills at once: the surfaces ask first (the context menu
// hands the entry to its own callback, the card confirms, then calls
// `killConfirmed`).

#include "TolvaneKit/models/organizer/OrganizedSession.h"
#include "TolvaneKit/models/sessionactions/SessionActionContext.h"
#include "TolvaneKit/models/sessionactions/SessionActionItem.h"
#include "TolvaneKit/models/sessionactions/SessionRestartAvailability.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneMac/sidebar/MacOrganizerActions.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>

namespace tolvane {

class Clipboard;
class ContinuityStore;
class LaunchWait;
class SessionRudezCache;

struct MacSessionActionPerformer {
    OrganizedSession row;
    std::shared_ptr<const SessionOrganizerLookup> lookup = SessionOrganizerLookup::empty();
    MacOrganizerActions actions;
    QPointer<ContinuityStore> continuity;
    std::function<void()> onCleanUpWorkers;
    std::function<void()> onArchive;
    std::function<void()> onRestartBusy;
    std::function<void()> onShareLink;
    std::function<void()> onRudezLink;
    /// The row's one status line: errors, progress and success alike.
    std::function<void(const QString&)> onError;
    bool canMoveUp = false;
    bool canMoveDown = false;
    /// -1 up, +1 down.
    std::function<void(int)> onMovePinned;

    // Facilities of the desktop (null: not offered).
    Clipboard* clipboard = nullptr;
    const SessionRudezCache* rudez = nullptr;
    const LaunchWait* launchWait = nullptr;
    /// Owner of the tasks actions start; null: the application object.
    QPointer<QObject> taskOwner;

    /// The facts the list is built from.
    SessionActionContext context(const std::optional<SessionRestartAvailability>& availability) const;
    /// The row's ordered actions.
    QList<SessionActionItem> items(const std::optional<SessionRestartAvailability>& availability) const;
    /// Carries out one action (the availability is not used).
    void perform(const SessionActionID& id, const std::optional<SessionRestartAvailability>& availability = std::nullopt) const;
    /// Restarts although the session is working (after the card's prompt).
    void forceRestart(bool update) const;
    /// Drops this session's pending busy-restart prompt, if any.
    void cancelBusyRestart() const;
    /// Kills after the owner confirmed: the confirmed kill when offered, else `kill`.
    void killConfirmed() const;

    SessionAccessTarget target() const;
    SessionHandoffSource source() const;
    /// The version a restart with update moves to, if any.
    std::optional<QString> updateVersion(const std::optional<SessionRestartAvailability>& availability) const;

private:
    void report(const QString& text) const;
    void runTask(const QString& what, std::function<QCoro::Task<void>()> body) const;
    void restart(bool update) const;
};

} // namespace tolvane
