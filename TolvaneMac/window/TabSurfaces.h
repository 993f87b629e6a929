#pragma once
// The surfaces of the main window's tabs and the ways between them. Each tab
// is built here for the detail area: a local terminal (its tmux session's
// workspace), a remote terminal, the read-only tail, the conversation, or a
// recording's player. Terminals and conversations sit under the session's
// header, a row whose items and whose body's surroundings come from the
// window's slots (`WindowSlots`). The header's mode segment and its "Chat"
// switch surfaces; a conversation's slash command or "open terminal" opens
// the session's terminal tab, typing the command there. A conversation's
// header offers "Select messages" and the "Show helper traffic" and "Show
// tool steps" switches, which the conversation under it follows at once.
// Clipboard failures
// of terminals become the session notice "Clipboard"; a local terminal ending
// on its own becomes the attach-ended notice. Main thread.

#include "TolvaneKit/models/sessionlifecycle/SessionWorkspaceSurface.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneMac/terminal/SelectedTerminal.h"

#include <QtCore/QObject>

#include <optional>

class QWidget;

namespace tolvane {

class MacSessionConversationView;
class SessionHeaderBar;
class TabSurfaceContext;
class TolvaneMacApp;
class WindowHost;
struct SessionHeaderMenuContext;
struct WindowSlots;

class TabSurfaces : public QObject {
    Q_OBJECT
public:
    /// `windowSlots` (the window's) are read at each build.
    TabSurfaces(TolvaneMacApp& app, WindowHost& host, const WindowSlots& windowSlots, QObject* parent = nullptr);

    /// The surface of `tab` (the detail area's factory).
    QWidget* build(const SelectedTerminal& tab, TabSurfaceContext* context);
    /// The title the header of a session shows (the title book's, else the target's).
    QString headerTitle(const SessionAccessTarget& target) const;

    /// Shows the session's conversation tab, or opens its terminal.
    void selectSurface(SessionWorkspaceSurface surface, const SessionAccessTarget& target);
    /// Opens the session's terminal tab; with `input`, types it there (a local
    /// session at once, before its tab is shown; a remote one once connected).
    /// No terminal to open: the notice "Terminal unavailable".
    void openConversationTerminal(const SessionAccessTarget& target, std::optional<QString> input);
    void showClipboardError(const QString& message);

private:
    QWidget* bodyOf(const SelectedTerminal& tab, TabSurfaceContext* context);
    QWidget* localSurface(const SelectedTerminal& tab, const LocalSession& session, TabSurfaceContext* context);
    QWidget* remoteSurface(const SelectedTerminal& tab, const RemoteTarget& target, TabSurfaceContext* context);
    QWidget* conversationSurface(const SessionAccessTarget& target, TabSurfaceContext* context);
    /// `body` (what `tab` shows as `surface`) under the session's header, in the side areas.
    QWidget* headerOver(const SelectedTerminal& tab, const SessionAccessTarget& target, QWidget* body,
                        SessionWorkspaceSurface surface);

    /// The conversation's offers in its header's menu, and their actions.
    void joinConversationHeader(SessionHeaderBar* header, MacSessionConversationView* view,
                                SessionHeaderMenuContext& menu);

    TolvaneMacApp& m_app;
    WindowHost& m_host;
    const WindowSlots& m_slots;
    /// The server client the terminal surfaces keep a reference to.
    APIClient m_client;
};

} // namespace tolvane
