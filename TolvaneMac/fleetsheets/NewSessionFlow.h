#pragma once
// The work behind the new-session sheet, owned by the fleet sheets'
// controller for as long as it runs (closing the sheet cancels nothing): the
// remembered machine and CLI ("mac.new.machine", "mac.new.cli"), the chosen
// machine's CLI list, and the start by one of four roads: a trigger on the
// server or another machine, a tmux session on this computer, a runtime
// launch for this computer when a model or effort is chosen, or the
// server's OpenCode creation sheet. A started session on this computer gets
// its type and pin, then opens in a tab. Main thread.

#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/organizer/SessionType.h"
#include "TolvaneKit/models/sessions/OpenCodeSession.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneMac/terminal/SelectedTerminal.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class TmuxStore;

class NewSessionFlow : public QObject {
    Q_OBJECT
public:
    NewSessionFlow(std::function<APIClient()> client, TmuxStore& tmux, QObject* parent = nullptr);

    // ---- The choice ---------------------------------------------------------------
    /// The stored key ("mac.new.machine"); may name no machine.
    QString machineRaw() const;
    QString cliRaw() const;
    /// The stored machine when the registry lists it, else this computer, else "server".
    MachineID machine() const;
    bool isThisComputer() const;
    bool isServer() const { return machine() == MachineID::server(); }
    /// "This Mac" for this computer, else the registry's name, else the raw key.
    QString machineName() const;
    bool isDisconnected() const;
    bool isServerOpenCode() const;
    /// The CLI keys offered for the machine.
    QStringList clis() const;
    /// The keys installed on another machine whose launch waits for an update.
    QStringList waiting() const;
    /// Chooses a machine: stores it, reads its CLIs and keeps the CLI among them.
    void chooseMachine(const QString& raw);
    void chooseCLI(const QString& raw);
    /// Stores the resolved machine and reads its CLIs (the sheet's first appearance).
    void begin();

    // ---- Options --------------------------------------------------------------
    std::optional<QString> model;
    std::optional<QString> effort;
    QString workingDir;
    bool pinAtStart = false;
    SessionType typeAtStart = SessionType::main;

    // ---- Progress -----------------------------------------------------------------
    bool loadingRemote() const { return m_loadingRemote; }
    const std::optional<QString>& remoteError() const { return m_remoteError; }
    bool busy() const { return m_busy; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    QString startTitle() const;
    bool startEnabled() const;

    /// Runs the road for the current choice (not the OpenCode road: see `openCodeCreated`).
    QCoro::Task<void> start();
    /// The OpenCode creation sheet made a conversation on the server.
    void openCodeCreated(const OpenCodeSession& session);
    /// A client made for this use.
    APIClient client() const { return m_client(); }
    /// Still reading, starting or applying options.
    bool idle() const { return !m_busy && !m_loadingRemote; }

Q_SIGNALS:
    void changed();
    /// Open this tab in the main window.
    void opened(const tolvane::SelectedTerminal& tab);
    /// A notice titled "New session".
    void toast(const QString& text);
    /// The sheet's work is done: it closes.
    void dismissed();

private:
    void reconcileCLI();
    void loadRemote();
    QCoro::Task<void> readRemote(MachineID machine, quint64 generation);
    QCoro::Task<void> startTrigger(MachineID machine, QString cli);
    QCoro::Task<void> startLocal(QString cli);
    QCoro::Task<void> startRuntime(MachineID machine, QString cli);
    QCoro::Task<void> applyStartOptions(MachineID machine, QString cli, QString id);
    void fail(const QString& message);

    std::function<APIClient()> m_client;
    TmuxStore& m_tmux;
    QStringList m_remoteCLIs;
    QStringList m_remoteWaiting;
    std::optional<QString> m_remoteError;
    bool m_loadingRemote = false;
    bool m_busy = false;
    std::optional<QString> m_errorMessage;
    quint64 m_discovery = 0;
};

} // namespace tolvane
