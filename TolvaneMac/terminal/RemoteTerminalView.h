#pragma once
// A remote terminal tab: a terminal widget bridged to a `RemoteTerminalClient`
// for the tab's session, a status capsule over it while it is not connected
// (blue connecting, orange reconnecting, red failed), the CLI's signed-out
// banner above it and the attachment bar below it. It connects when first
// shown, types a waiting initial input once, and disconnects when hidden (a
// later showing connects again). The remote program never reads the owner's
// clipboard.

#include "TolvaneMac/terminal/SelectedTerminal.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace tolvane {

class APIClient;
class CLISignedOutNotice;
class Clipboard;
class SessionSignInView;
class Clock;
class ErrorOutbox;
class FilePicker;
class InteractionRecorder;
class MacTerminalAttachments;
class RemoteTerminalClient;
class TerminalEmulator;
class TerminalView;
class URLOpener;

class RemoteTerminalView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        const APIClient* client = nullptr; ///< the server client (banner, attachments); none: no banner or bar
        Clock* clock = nullptr;
        InteractionRecorder* recorder = nullptr;
        ErrorOutbox* errors = nullptr;
        FilePicker* picker = nullptr;
        URLOpener* urlOpener = nullptr; ///< where Ctrl+click opens the program's links; none: not opened
        Clipboard* clipboard = nullptr; ///< the sign-in card's copies; none: not copied
    };

    RemoteTerminalView(RemoteTarget target, Services services, std::optional<QString> initialInput = std::nullopt,
                       QWidget* parent = nullptr);
    ~RemoteTerminalView() override;

    const RemoteTarget& target() const { return m_target; }
    RemoteTerminalClient* client() const { return m_client; }
    TerminalView* terminal() const { return m_view; }
    TerminalEmulator* emulator() const { return m_emulator; }
    QLabel* statusCapsule() const { return m_capsule; }
    MacTerminalAttachments* attachments() const { return m_attachments; }
    CLISignedOutNotice* signedOutNotice() const { return m_notice; }
    /// The session's sign-in card, under the signed-out notice.
    SessionSignInView* signInView() const { return m_signIn; }
    /// Whether this terminal's tab is the one in front: the sign-in card
    /// checks only then (and while the window is active).
    void setTabActive(bool active);
    /// "<title> — <machine as this computer names it>".
    static QString windowTitleFor(const RemoteTarget& target);

Q_SIGNALS:
    /// The initial input was handed to the client (the creator forgets it).
    void initialInputSent();
    void clipboardError(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateCapsule();

    RemoteTarget m_target;
    Services m_services;
    std::optional<QString> m_initialInput;
    RemoteTerminalClient* m_client = nullptr;
    TerminalEmulator* m_emulator = nullptr;
    TerminalView* m_view = nullptr;
    QWidget* m_surface = nullptr;
    QLabel* m_capsule = nullptr;
    CLISignedOutNotice* m_notice = nullptr;
    SessionSignInView* m_signIn = nullptr;
    MacTerminalAttachments* m_attachments = nullptr;
    bool m_needsConnect = true;
};

} // namespace tolvane
