#pragma once
// The window's kill flow: a kill the rail asks for raises the confirmation
// alert "kill-confirmation" ("Kill session" / "Cancel"); a confirmed kill ends
// the session's running process on the server. On success the session's tabs
// close, this computer's tmux list is refreshed, "TolvaneSessionEnded" is
// posted and the notice "Session ended" is shown; on failure the tabs stay
// and the notice "Kill session failed" carries the reason. One kill runs at a
// time. A local session's end is announced to the tmux store first, so its
// attach-ended notice is not raised. Main thread.

#include "TolvaneKit/models/sessions/SessionAccessTarget.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>

#include <qcoro/qcorotask.h>

class QMessageBox;

namespace tolvane {

class TolvaneMacApp;
class WindowHost;

class SessionKillController : public QObject {
    Q_OBJECT
public:
    SessionKillController(TolvaneMacApp& app, WindowHost& host, QObject* parent = nullptr);

    /// Asks the owner to confirm a kill.
    void requestKill(const SessionAccessTarget& target);
    /// Kills without asking (the rail's sheet confirmed it).
    void killConfirmed(const SessionAccessTarget& target);
    /// Kills the session's running process; never throws. A kill while one
    /// runs does nothing.
    QCoro::Task<void> kill(SessionAccessTarget target);

    /// The shown confirmation; null when none is up.
    QMessageBox* confirmation() const { return m_dialog.data(); }

private:
    void showConfirmation();

    TolvaneMacApp& m_app;
    WindowHost& m_host;
    QPointer<QMessageBox> m_dialog;
};

} // namespace tolvane
