/*
 * Keeps two sheets in step with two optional targets in the window's tab state. Menu choices and
 * banner clicks do not open a sheet themselves: they set a target, and the target's change signal
 * runs showHistory() or showSignIn(), which opens, replaces or closes the sheet. In the other
 * direction, a sheet's finished signal clears its target, so the same session can be asked for
 * again.
 */
#include "TolvaneMac/window/SessionSheetsController.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneKit/views/clisignin/CLISignInSheet.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
#include "TolvaneMac/terminal/CLISignedOutNotice.h"
#include "TolvaneMac/window/SessionHistoryReader.h"
#include "TolvaneMac/window/WindowHost.h"
#include "TolvaneMac/window/WindowSheets.h"

#include <QtWidgets/QLabel>

namespace tolvane {

SessionSheetsController::SessionSheetsController(TolvaneMacApp& app, WindowHost& host, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_host(host)
{
    MainWindowTabState* tabs = &host.tabs();
    connect(tabs, &MainWindowTabState::historyTargetChanged, this, &SessionSheetsController::showHistory);
    connect(tabs, &MainWindowTabState::signInTargetChanged, this, &SessionSheetsController::showSignIn);
    // A terminal's header offers the history reader.
    host.addHeaderItem([tabs](const SessionHeaderPlace& place) {
        if (place.surface != SessionWorkspaceSurface::terminal) return;
        place.menu->hasHistory = true;
        const SessionConversationTarget target{place.target.machine.rawValue, place.target.cli.rawValue, place.target.sessionID};
        // The header is also the receiver, so this connection ends with it; the target is captured
        // by value because the place is valid just for this call.
        QObject::connect(place.header, &SessionHeaderBar::headerActionChosen, place.header, [tabs, target](const SessionActionID& id) {
            if (id.kind() == SessionActionID::Case::readHistory) tabs->setHistoryTarget(target);
        });
    });
    // A terminal's signed-out banner opens the sign-in sheet of its CLI and machine.
    host.addSideArea([this, tabs](const SessionBodyPlace&, QWidget* body) -> QWidget* {
        // findChildren sees the banners that exist in the body at this moment; one created later
        // is not connected.
        const QList<CLISignedOutNotice*> notices = body->findChildren<CLISignedOutNotice*>();
        for (CLISignedOutNotice* notice : notices) {
            // The banner may be deleted with its tab while the sheet is still open, hence a
            // pointer that turns null.
            QPointer<CLISignedOutNotice> asking(notice);
            connect(notice, &CLISignedOutNotice::signInRequested, this, [this, tabs, asking](const QString& machine, const QString& cli) {
                tabs->setSignInTarget(CLISignInTarget{machine, cli});
                m_askingNotice = asking;
            });
        }
        return body;
    });
}

void SessionSheetsController::showHistory()
{
    MainWindowTabState* tabs = &m_host.tabs();
    const std::optional<SessionConversationTarget> target = tabs->historyTarget();
    if (!target) {
        if (m_history) m_history->reject();
        return;
    }
    if (m_history) {
        // The old sheet is disconnected before it is rejected. Otherwise its finished handler
        // would run with the new target already set, and would clear it.
        m_history->disconnect(this);
        m_history->reject();
    }
    auto* reader = new SessionHistoryReader(m_app.makeClient(), *target, m_app.context().platform().clipboard.get());
    SheetWindow* sheet = WindowSheets::present(reader, m_host.sheetParent());
    connect(sheet, &QDialog::finished, this, [tabs] {
        // When the sheet closes because the target was cleared, there is nothing left to clear,
        // and the check avoids a second change.
        if (tabs->historyTarget()) tabs->setHistoryTarget(std::nullopt);
    });
    m_history = sheet;
}

void SessionSheetsController::showSignIn()
{
    MainWindowTabState* tabs = &m_host.tabs();
    const std::optional<CLISignInTarget> target = tabs->signInTarget();
    if (!target) {
        if (m_signIn) m_signIn->reject();
        return;
    }
    if (m_signIn) {
        m_signIn->disconnect(this);
        m_signIn->reject();
    }
    CLISignInSheet::Services services{m_app.makeClient()};
    services.errors = &m_app.context().errors();
    services.clock = &m_app.context().clock();
    services.opener = m_app.context().platform().urlOpener.get();
    services.clipboard = m_app.context().platform().clipboard.get();
    auto* body = new CLISignInSheet(std::move(services), *target);
    SheetWindow* sheet = WindowSheets::present(body, m_host.sheetParent());
    // Accepting also emits finished, so closing from inside the body takes the same cleanup as
    // rejecting the sheet.
    connect(body, &CLISignInSheet::closeRequested, sheet, &QDialog::accept);
    connect(sheet, &QDialog::finished, this, [this, tabs] {
        if (tabs->signInTarget()) tabs->setSignInTarget(std::nullopt);
        if (CLISignedOutNotice* notice = m_askingNotice.data()) notice->signInSheetClosed();
        m_askingNotice.clear();
    });
    m_signIn = sheet;
}

} // namespace tolvane
