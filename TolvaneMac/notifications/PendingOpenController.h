#pragma once
// Pending opens: a tapped session notification waiting in `PushCenter` (or
// one that was waiting when the window was built) ends the sheets shown on
// the main window, brings the window to front and selects the session's
// conversation tab, titled with the notification's title, else "<CLI> session
// on <machine>". A CLI sign-in request waiting there activates the window and
// becomes the tab state's sign-in target (its sheet is the session sheets').
// The selected tab is told back to `PushCenter` as the session on screen.
// Main thread.

#include <QtCore/QObject>

namespace tolvane {

class PushCenter;
class WindowHost;

class PendingOpenController : public QObject {
    Q_OBJECT
public:
    PendingOpenController(PushCenter& push, WindowHost& host, QObject* parent = nullptr);

private:
    void openPending();
    void signInPending();

    PushCenter& m_push;
    WindowHost& m_host;
};

} // namespace tolvane
