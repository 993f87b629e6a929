// The rail's organiser actions (open, control, organise, hand off, kill) and
// the action sheet they are offered in, with its delete confirmation.
#include "TolvaneMac/sidebar/FleetSidebar.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/models/header/SessionActionsRequest.h"
#include "TolvaneKit/components/ProgressNotice.h"
#include "TolvaneMac/connection/ServerConnectionLine.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/rail/QuietRefreshDot.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/continuity/ContinuityStatus.h"
#include "TolvaneKit/models/organizer/RailFilterRules.h"
#include "TolvaneKit/models/organizer/RailFleetDisclosure.h"
#include "TolvaneKit/models/organizer/SessionOrganizer.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/platform/ReduceMotionSetting.h"
#include "TolvaneKit/stores/animation/WorkingAnimationGate.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneMac/sidebar/MacFilterCLIs.h"
#include "TolvaneKit/stores/organizer/RailFilterSettings.h"
#include "TolvaneKit/stores/organizer/RailSortSettings.h"
#include "TolvaneKit/stores/organizer/SessionJumpBackTracker.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionTouchService.h"
#include "TolvaneKit/views/rail/RailAccountFooter.h"
#include "TolvaneKit/views/rail/RailSearchPanel.h"
#include "TolvaneKit/views/rail/SessionDrawerHeader.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/rail/controls/RailSidebarControls.h"
#include "TolvaneMac/sidebar/ContinuityRailSection.h"
#include "TolvaneMac/sidebar/FleetSidebarActions.h"
#include "TolvaneMac/sidebar/FleetSidebarList.h"
#include "TolvaneMac/sidebar/FleetSidebarNotices.h"
#include "TolvaneMac/sidebar/FleetSidebarStore.h"
#include "TolvaneMac/sidebar/FleetSidebarRowActions.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoffTargets.h"
#include "TolvaneKit/models/organizer/SessionWorkers.h"
#include "TolvaneKit/networking/continuity/ResumeOnRestartAPI.h"
#include "TolvaneKit/stores/continuity/LiveContinuityStore.h"
#include "TolvaneMac/sidebar/FleetSidebarSheets.h"
#include "TolvaneMac/sidebar/MacSessionActionSheet.h"
#include "TolvaneMac/sidebar/NewSessionSection.h"
#include "TolvaneMac/sidebar/MacSessionJumpBackChip.h"
#include "TolvaneMac/sidebar/MacSessionTouch.h"
#include "TolvaneMac/sidebar/RailLoadGate.h"
#include "TolvaneMac/update/DesktopUpdateStore.h"
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace tolvane {

// Builds the callbacks afresh at each call. Those that go through the sidebar hold it in a
// QPointer, so a callback run after the sidebar has gone does nothing. Callers must test `kill`
// and `killConfirmed` before use, since both can be left empty.
MacOrganizerActions FleetSidebar::organizerActions()
{
    QPointer<FleetSidebar> self(this);
    MacOrganizerActions a;
    a.open = [self](const FleetSearchSession& row) {
        if (self) self->m_actions->open(row);
    };
    a.control = [self](const FleetSearchSession& row) {
        if (self) self->m_actions->control(row);
    };
    a.viewOnly = [self](const SessionAccessTarget& target) {
        if (self) self->m_tabs.direct().set(SelectedTerminal::viewOnly(target));
    };
    // Goes through setPendingResumeOn, so the action sheet closes before the resume window opens.
    a.resumeOn = [self](const SessionAccessTarget& target) {
        if (self) self->setPendingResumeOn(MacResumeOnRequest{target});
    };
    a.organize = [self](const FleetSearchSession& row, SessionOrganizationAction action,
                        std::optional<SessionOrganizationKind> kind) {
        if (!self) return;
        // The store pointer is taken out here because the task body must not depend on the
        // sidebar: it may run on after `self` was checked.
        FleetSidebarStore* store = self->m_store;
        OwnedTask::start(store, QStringLiteral("session organization"), [store, row, action, kind](CancellationToken token) {
            return store->organize(row, action, kind, token);
        });
    };
    a.manageOpenCode = [self](const MacOpenCodeManagementRequest& request) {
        if (self) self->setPendingOpenCodeManagement(request);
    };
    a.deleteSaved = [self](const FleetSearchSession& row) {
        if (self) self->m_store->requestDelete(row);
    };
    // Captures nothing: the targets follow from the source and the fixed list of CLI kinds, so
    // this one answers without the sidebar.
    a.handoffTargets = [](const SessionHandoffSource& source) {
        return SessionHandoffEligibility::targets(source, CLIKind::handoffTargets());
    };
    // Reads as false when the sidebar has gone or no `handoffRunning` was set.
    a.isHandingOff = [self](const SessionHandoffSource& source) {
        return self && self->handoffRunning && self->handoffRunning(source);
    };
    // `onHandoff` is looked up when the callback runs, not when it is built, so a handler set
    // later still takes effect. With no handler the call does nothing.
    a.handoff = [self](const SessionHandoffSource& source, const CLIKind& target) {
        if (self && self->onHandoff) self->onHandoff(source, target);
    };
    FleetSidebarStore* typeStore = m_store;
    QPointer<FleetSidebarStore> guardStore(m_store);
    // A coroutine: it takes the row by value because a reference to the caller's row could dangle
    // once the task suspends. The guard is checked before the change starts; if the store has
    // gone, the task ends at once without an error.
    a.changeType = [guardStore, typeStore](FleetSearchSession row, SessionType type) -> QCoro::Task<void> {
        if (!guardStore) co_return;
        auto changing = typeStore->changeType(std::move(row), type);
        co_await std::move(changing);
    };
    TolvaneMacApp* resumeApp = &m_app;
    // `api` is a local of the coroutine and so lives across the wait. The store is reloaded after
    // the apply has finished, and only if it still exists by then. That check reads a capture
    // after the wait, and captures belong to the function object, not to the coroutine, so the
    // function object has to be kept until the task is done.
    a.applyResumeOnRestart = [guardStore, resumeApp](FleetSearchSession row, ResumeOnRestartMenuChoice choice) -> QCoro::Task<void> {
        const ResumeOnRestartAPI api(resumeApp->makeClient());
        auto applying = api.apply(choice, row.machine.rawValue, row.cli.rawValue, row.sessionID);
        co_await std::move(applying);
        if (guardStore) guardStore->reload(false);
    };
    // Left empty without a handler, so that callers can tell there is no kill to offer. The
    // handler is tested again inside because it may be unset between building and running.
    if (onKill)
        a.kill = [self](const SessionAccessTarget& target) {
            if (self && self->onKill) self->onKill(target);
        };
    if (onKillConfirmed)
        a.killConfirmed = [self](const SessionAccessTarget& target) {
            if (self && self->onKillConfirmed) self->onKillConfirmed(target);
        };
    return a;
}

// The same actions for use inside the action sheet. `base` is copied into each wrapped callback,
// so these go on working after this method has returned; the sidebar checks made in
// organizerActions still apply when the delayed action runs.
MacOrganizerActions FleetSidebar::toolbarOrganizerActions()
{
    const MacOrganizerActions base = organizerActions();
    QPointer<FleetSidebar> self(this);
    // Clearing the target is what closes the sheet: setActionTarget drops the target and its
    // header menu and then calls dismissSheet.
    const std::function<void()> close = [self] {
        if (self) self->setActionTarget(std::nullopt);
    };
    FleetSidebarActions* actions = m_actions;
    // Each member closes the sheet at once and acts 0.25 s later.
    const auto later = [actions, close](std::function<void()> act) { actions->toolbarAction(close, std::move(act))(); };
    MacOrganizerActions a;
    a.open = [later, base](const FleetSearchSession& row) { later([base, row] { base.open(row); }); };
    a.control = [later, base](const FleetSearchSession& row) { later([base, row] { base.control(row); }); };
    a.viewOnly = [later, base](const SessionAccessTarget& t) { later([base, t] { base.viewOnly(t); }); };
    // Wrapped only when `base` has it. A wrapper around an empty function would itself test as
    // set, and would throw std::bad_function_call when run.
    if (base.kill) a.kill = [later, base](const SessionAccessTarget& t) { later([base, t] { base.kill(t); }); };
    a.resumeOn = [later, base](const SessionAccessTarget& t) { later([base, t] { base.resumeOn(t); }); };
    a.organize = [later, base](const FleetSearchSession& row, SessionOrganizationAction action,
                               std::optional<SessionOrganizationKind> kind) {
        later([base, row, action, kind] { base.organize(row, action, kind); });
    };
    a.manageOpenCode = [later, base](const MacOpenCodeManagementRequest& r) { later([base, r] { base.manageOpenCode(r); }); };
    a.deleteSaved = [later, base](const FleetSearchSession& row) { later([base, row] { base.deleteSaved(row); }); };
    if (base.killConfirmed)
        a.killConfirmed = [later, base](const SessionAccessTarget& t) { later([base, t] { base.killConfirmed(t); }); };
    a.handoff = [later, base](const SessionHandoffSource& s, const CLIKind& cli) { later([base, s, cli] { base.handoff(s, cli); }); };
    // The last four are passed on unwrapped, so they neither close the sheet nor wait. The first
    // two must give their answer at once, and the other two return a task that the caller awaits;
    // `later` returns nothing and could do neither.
    a.handoffTargets = base.handoffTargets;
    a.isHandingOff = base.isHandingOff;
    a.changeType = base.changeType;
    a.applyResumeOnRestart = base.applyResumeOnRestart;
    return a;
}

// Shows `frame` in a new sheet window, beside `anchor` when there is one. One sheet is open at a
// time, so the previous one is dismissed first. This leaves the action target alone:
// setActionTarget stores it after this returns.
void FleetSidebar::presentSheet(QWidget* frame, std::optional<QRect> anchor)
{
    dismissSheet();
    auto* sheet = new SheetWindow(frame, window());
    m_sheet = sheet;
    // Dismissing the sheet in any way clears what presents it.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        // A sheet that has been replaced may still finish late. Without this test it would wipe
        // the target and header menu that now belong to its successor.
        if (m_sheet != sheet) return;
        m_sheet = nullptr;
        m_actionTarget.reset();
        m_actionHeaderMenu.reset();
        // Deleted later, not here, because this handler runs inside a signal of the sheet itself.
        sheet->deleteLater();
    });
    if (anchor) sheet->presentBeside(*anchor);
    else sheet->present();
}

// Takes the sheet off the screen without touching the target; callers that want it cleared do so
// themselves.
void FleetSidebar::dismissSheet()
{
    SheetWindow* sheet = m_sheet;
    // Forgotten before it is hidden, so that anything run by the hiding already sees that this
    // sheet is no longer the current one.
    m_sheet = nullptr;
    if (!sheet) return;
    // QDialog does not emit finished() for hide(), so the handler set in presentSheet cannot be
    // relied on here and the deletion is asked for directly. It is deferred because the call can
    // come from the sheet's own close callback.
    sheet->hide();
    sheet->deleteLater();
}

// Opens the action sheet for `target`, or closes it when there is none. Closing twice does no
// harm: the second call finds no target and returns.
void FleetSidebar::setActionTarget(std::optional<SessionAccessTarget> target, SessionHeaderMenuBoxRef headerMenu,
                                   std::optional<QRect> anchor)
{
    if (!target) {
        const bool had = m_actionTarget.has_value();
        m_actionTarget.reset();
        m_actionHeaderMenu.reset();
        // Dismisses only if a target was set, so a sheet that was presented without one stays
        // open.
        if (had) dismissSheet();
        return;
    }
    // A new request replaces the open sheet.
    QPointer<FleetSidebar> self(this);
    MacSessionActionSheet::Parts sheetParts;
    sheetParts.target = *target;
    // Rows and entries are read from the store at the moment of opening.
    sheetParts.rows = m_store->searchRows();
    sheetParts.entries = m_store->organizationEntries();
    sheetParts.actions = toolbarOrganizerActions();
    sheetParts.headerMenu = headerMenu;
    sheetParts.onClose = [self] {
        if (self) self->setActionTarget(std::nullopt);
    };
    sheetParts.refresh = [self] {
        if (self) self->m_store->reload(false);
    };
    // Taken before `target` is moved away below; the decorate callback keeps its own copy of the
    // key.
    const QString key = target->id();
    // Gives the sheet's performer the same callbacks as a row's card or context menu, so
    // archiving, sharing and the clean-up end in the same dialogs from either place.
    sheetParts.decorate = [self, key](MacSessionActionPerformer& performer) {
        if (self) self->m_rowActions->decorate(performer, key);
    };
    sheetParts.clock = &m_app.context().clock();
    sheetParts.store = m_store;
    auto* frame = new MacSessionActionSheet(std::move(sheetParts));
    presentSheet(frame, anchor);
    // Moved last, since the key and the sheet's parts are read from these two values above.
    m_actionTarget = std::move(target);
    m_actionHeaderMenu = std::move(headerMenu);
}

// A new request closes the action sheet before its own window opens. Clearing the request leaves
// the action sheet as it is.
void FleetSidebar::setPendingResumeOn(std::optional<MacResumeOnRequest> request)
{
    if (request) setActionTarget(std::nullopt);
    m_sheets->setResumeOnRequest(std::move(request));
}

// Follows the same rule as setPendingResumeOn.
void FleetSidebar::setPendingOpenCodeManagement(std::optional<MacOpenCodeManagementRequest> request)
{
    if (request) setActionTarget(std::nullopt);
    m_sheets->setOpenCodeRequest(std::move(request));
}

// Brings the dialog into line with the store's pending delete: it opens when a row is pending and
// none is shown, and closes when nothing is pending any more.
void FleetSidebar::showDeleteConfirmation()
{
    const std::optional<FleetSearchSession>& pending = m_store->pendingSearchDelete();
    if (!pending) {
        if (m_deleteBox) m_deleteBox->close();
        return;
    }
    // A box that is already open is left as it is, so repeated calls do not stack dialogs.
    if (m_deleteBox) return;
    const FleetSidebarStore::DeleteConfirmation texts = FleetSidebarStore::deleteConfirmation(*pending);
    auto* box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("delete-confirmation"));
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(texts.title);
    box->setText(texts.title);
    box->setInformativeText(texts.message);
    QPushButton* destructive = box->addButton(texts.destructiveButton, QMessageBox::DestructiveRole);
    destructive->setObjectName(QStringLiteral("delete-confirm"));
    QPushButton* cancel = box->addButton(texts.cancelButton, QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("delete-cancel"));
    // Cancel is the default, so pressing Return does not delete.
    box->setDefaultButton(cancel);
    box->setWindowModality(Qt::WindowModal);
    // open() returns at once and nothing here waits for the box, so it has to free itself on
    // closing.
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_deleteBox = box;
    FleetSidebarStore* store = m_store;
    connect(box, &QMessageBox::finished, this, [box, destructive, store] {
        // The delete goes on with its row; any way of leaving the dialog clears the pending row.
        if (box->clickedButton() == destructive) store->confirmDelete();
        // Has to come second: confirmDelete() is given no row and must still find it pending. It
        // also runs after a confirmed delete.
        store->cancelDelete();
    });
    box->open();
}

} // namespace tolvane
