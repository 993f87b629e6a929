/*
 * Carries requests from the push centre to the main window, and the window's selected tab back to
 * the centre. Each request is copied, cleared in the centre and then acted on, so it is handled
 * once. The constructor connects the signals first and then runs both handlers, which return at
 * once when nothing waits.
 */
#include "TolvaneMac/notifications/PendingOpenController.h"

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/window/MacMainWindowMarker.h"
#include "TolvaneMac/window/MainWindowTabs.h"
#include "TolvaneMac/window/PushCenter.h"
#include "TolvaneMac/window/WindowHost.h"
#include "TolvaneMac/window/WindowSheets.h"

namespace tolvane {

PendingOpenController::PendingOpenController(PushCenter& center, WindowHost& host, QObject* parent)
    : QObject(parent)
    , m_push(center)
    , m_host(host)
{
    PushCenter* push = &m_push;
    MainWindowTabState* tabs = &host.tabs();
    connect(tabs, &MainWindowTabState::selectedChanged, this,
            [push, tabs] { push->setOpenSession(MainWindowTabs::openSession(tabs->selected())); });
    connect(push, &PushCenter::pendingOpenChanged, this, &PendingOpenController::openPending);
    connect(push, &PushCenter::pendingSignInChanged, this, &PendingOpenController::signInPending);
    openPending();
    signInPending();
}

void PendingOpenController::openPending()
{
    PushCenter& push = m_push;
    if (!push.pendingOpen()) return;
    const PushSessionRef ref = *push.pendingOpen();
    // Read before the pending open is cleared below, while the centre still holds the title that
    // belongs to this session.
    const QString title = push.pendingOpenTitle().value_or(
        MainWindowTabs::notificationTitle(CLIKind(ref.cli).displayName(), WindowSheets::machineName(MachineID(ref.machine))));
    push.setPendingOpen(std::nullopt);
    if (QWidget* main = MacMainWindowMarker::main()) {
        // findChildren() returns a list of its own, so rejecting a sheet does not disturb the
        // loop. Sheets that exist but are hidden are left alone.
        for (SheetWindow* sheet : main->findChildren<SheetWindow*>())
            if (sheet->isVisible()) sheet->reject();
        main->showNormal();
        main->raise();
        main->activateWindow();
    }
    // Runs even when there is no main window to raise; the tab is opened through the host.
    m_host.openTab(SelectedTerminal::conversation(SessionAccessTarget{MachineID(ref.machine), CLIKind(ref.cli), ref.id, title}));
}

void PendingOpenController::signInPending()
{
    PushCenter& push = m_push;
    if (!push.pendingSignIn()) return;
    const CLISignInTarget target = *push.pendingSignIn();
    // Cleared before the target is handed on, so a later change signal does not present the same
    // request again.
    push.setPendingSignIn(std::nullopt);
    if (QWidget* main = MacMainWindowMarker::main()) main->activateWindow();
    m_host.tabs().setSignInTarget(target);
}

} // namespace tolvane
