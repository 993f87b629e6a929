#pragma once
// A "Reply" chosen on a notification (waiting in `PushCenter`, or one that was
// waiting when the window was built) brings the main window to the front and
// shows the reply dialog over it for that session. Main thread.

#include "TolvaneKit/components/SheetWindow.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace tolvane {

class NotificationReplyDialog;
class PushCenter;
class PushReplySender;
class WindowHost;

class NotificationReplyController : public QObject {
    Q_OBJECT
public:
    NotificationReplyController(PushCenter& push, PushReplySender& sender, WindowHost& host, QObject* parent = nullptr);

    /// The dialog on screen, if any.
    NotificationReplyDialog* dialog() const;

private:
    void replyPending();

    PushCenter& m_push;
    PushReplySender& m_sender;
    WindowHost& m_host;
    QPointer<SheetWindow> m_sheet;
};

} // namespace tolvane
