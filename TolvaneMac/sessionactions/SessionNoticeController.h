#pragma once
// The window's session notice: the tab state's notice (a kill's outcome, a
// slash command not delivered, a clipboard failure, ...) as the alert
// "session-notice" with one "OK" ("notice-ok"), titled "Session action
// failed" when the notice has no title of its own. A new notice replaces the
// shown one; closing the alert clears the notice it showed. Main thread.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>

namespace tolvane {

class WindowHost;

class SessionNoticeController : public QObject {
    Q_OBJECT
public:
    explicit SessionNoticeController(WindowHost& host, QObject* parent = nullptr);

    /// The title of a notice that names none.
    static QString defaultTitle() { return QStringLiteral("Session action failed"); }

    /// The shown alert; null when none is up.
    QMessageBox* alert() const { return m_box.data(); }

private:
    void show();

    WindowHost& m_host;
    QPointer<QMessageBox> m_box;
};

} // namespace tolvane
