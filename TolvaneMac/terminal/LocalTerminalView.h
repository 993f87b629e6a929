#pragma once
// A live terminal attached to one tmux session of this computer: the login
// shell replaces itself by a tmux client attached to exactly that session, on
// a pseudo-terminal sized to the view. Closing detaches (Control-B, "d") and
// leaves the session running; a client that ends on its own while the view is
// open is reported once through `onUnexpectedExit`.

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;
class PtyProcess;
class TerminalEmulator;
class TerminalView;

class LocalTerminalView : public QWidget {
    Q_OBJECT
public:
    explicit LocalTerminalView(QString sessionName, Clock* clock = nullptr, QWidget* parent = nullptr);
    /// Detaches first when still attached.
    ~LocalTerminalView() override;

    const QString& sessionName() const { return m_sessionName; }
    TerminalView* terminal() const { return m_view; }
    TerminalEmulator* emulator() const { return m_emulator; }
    PtyProcess* process() const { return m_process; }

    /// Starts the attach. False (with `errorString()`) when the shell cannot start.
    bool start();
    QString errorString() const { return m_error; }
    /// The program, arguments and environment `start` uses.
    QString program() const;
    QStringList arguments() const;
    QStringList environment() const;

    /// Detaches from tmux; the coming end of the client is not reported.
    void close();
    bool isClosing() const { return m_closing; }

    /// Told when the tmux client ends while the view is open (once).
    std::function<void(std::optional<int> exitCode)> onUnexpectedExit;
    /// Called before each key, paste or click sent to the client.
    std::function<void()> onDirectInput;

private:
    QString m_sessionName;
    TerminalEmulator* m_emulator = nullptr;
    TerminalView* m_view = nullptr;
    PtyProcess* m_process = nullptr;
    QString m_error;
    bool m_closing = false;
    bool m_reported = false;
};

} // namespace tolvane
