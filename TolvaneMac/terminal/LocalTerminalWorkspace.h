#pragma once
// A local terminal tab: the local terminal attached to one tmux session of
// this computer, the CLI's signed-out banner above it (machine "mac") and the
// attachment bar below it. The bar types into the terminal exactly like the
// owner's keys, through `MacLocalAttachmentBridge`, which tells it whether
// the terminal takes input and when the owner typed into it.

#include "TolvaneMac/terminal/TmuxCommands.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class APIClient;
class CLISignedOutNotice;
class Clipboard;
class SessionSignInView;
class Clock;
class ErrorOutbox;
class FilePicker;
class LocalTerminalView;
class MacTerminalAttachments;
class URLOpener;

/// What the attachment bar knows of the local terminal. Main thread only.
struct MacLocalAttachmentBridge {
    QUuid inputGeneration = QUuid::createUuid();
    QPointer<LocalTerminalView> view;
    std::optional<QString> sessionName;
    /// The view exists, is in a shown window and its tmux client runs.
    bool canInsert() const;
};

class LocalTerminalWorkspace : public QWidget {
    Q_OBJECT
public:
    struct Services {
        const APIClient* client = nullptr; ///< none: no banner or bar
        Clock* clock = nullptr;
        ErrorOutbox* errors = nullptr;
        FilePicker* picker = nullptr;
        URLOpener* urlOpener = nullptr; ///< where Ctrl+click opens the program's links; none: not opened
        Clipboard* clipboard = nullptr; ///< the sign-in card's copies; none: not copied
    };

    LocalTerminalWorkspace(LocalSession session, Services services, QWidget* parent = nullptr);
    ~LocalTerminalWorkspace() override;

    const LocalSession& session() const { return m_session; }
    LocalTerminalView* terminalView() const { return m_view; }
    MacLocalAttachmentBridge& bridge() { return m_bridge; }
    MacTerminalAttachments* attachments() const { return m_attachments; }
    CLISignedOutNotice* signedOutNotice() const { return m_notice; }
    /// The session's sign-in card, under the signed-out notice.
    SessionSignInView* signInView() const { return m_signIn; }
    /// Whether this terminal's tab is the one in front: the sign-in card
    /// checks only then (and while the window is active).
    void setTabActive(bool active);

    /// Types `text` into the terminal like the owner's keys; throws
    /// TerminalAttachmentError::unavailable when the terminal cannot take it.
    QCoro::Task<void> insert(QString text);
    /// Removes the terminal view (the bridge forgets it).
    void dismantleTerminal();

    /// Told when the tmux client ends while the tab is open.
    std::function<void(std::optional<int> exitCode)> onUnexpectedExit;

protected:
    void showEvent(QShowEvent* event) override;

private:
    LocalSession m_session;
    Services m_services;
    MacLocalAttachmentBridge m_bridge;
    LocalTerminalView* m_view = nullptr;
    CLISignedOutNotice* m_notice = nullptr;
    SessionSignInView* m_signIn = nullptr;
    MacTerminalAttachments* m_attachments = nullptr;
    bool m_started = false;
};

} // namespace tolvane
