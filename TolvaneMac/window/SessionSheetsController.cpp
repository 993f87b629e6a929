#include "TolvaneMac/window/SessionSheetsController.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/header/SessionHeaderBar.h"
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
        QObject::connect(place.header, &SessionHeaderBar::headerActionChosen, place.header, [tabs, target](const SessionActionID& id) {
            if (id.kind() == SessionActionID::Case::readHistory) tabs->setHistoryTarget(target);
        });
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
        m_history->disconnect(this);
        m_history->reject();
    }
    auto* reader = new SessionHistoryReader(m_app.makeClient(), *target, m_app.context().platform().clipboard.get());
    SheetWindow* sheet = WindowSheets::present(reader, m_host.sheetParent());
    connect(sheet, &QDialog::finished, this, [tabs] {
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
    auto* body = new QLabel(QStringLiteral("Sign in to ") + CLIKind(target->cli).displayName() + QStringLiteral(" on ") +
                            WindowSheets::machineName(MachineID(target->machine)) + QStringLiteral(" from its terminal."));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    SheetWindow* sheet = WindowSheets::present(
        WindowSheets::frame(QStringLiteral("cli-sign-in-sheet"), QStringLiteral("CLI sign-in"), body), m_host.sheetParent());
    connect(sheet, &QDialog::finished, this, [tabs] {
        if (tabs->signInTarget()) tabs->setSignInTarget(std::nullopt);
    });
    m_signIn = sheet;
}

} // namespace tolvane
