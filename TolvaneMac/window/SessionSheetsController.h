#pragma once
// The session sheets: the history reader of the tab state's history target
// (offered as "Read history" in every terminal header's menu; a conversation
// shows its history itself) and the CLI sign-in sheet of its sign-in target
// ("cli-sign-in-sheet"). A new target replaces the shown sheet, none closes
// it, and closing a sheet clears its target. A terminal's signed-out banner
// asks for the sign-in sheet of its CLI and machine through the target, and
// checks once more when that sheet closes. Main thread.

#include "TolvaneKit/components/SheetWindow.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace tolvane {

class CLISignedOutNotice;
class TolvaneMacApp;
class WindowHost;

class SessionSheetsController : public QObject {
    Q_OBJECT
public:
    SessionSheetsController(TolvaneMacApp& app, WindowHost& host, QObject* parent = nullptr);

    /// The shown sheets; null when none is up.
    SheetWindow* historySheet() const { return m_history.data(); }
    SheetWindow* signInSheet() const { return m_signIn.data(); }

private:
    void showHistory();
    void showSignIn();

    TolvaneMacApp& m_app;
    WindowHost& m_host;
    QPointer<SheetWindow> m_history;
    QPointer<SheetWindow> m_signIn;
    /// The banner whose "Sign in" asked for the shown sign-in sheet.
    QPointer<CLISignedOutNotice> m_askingNotice;
};

} // namespace tolvane
