#pragma once
// The sheet that continues a saved conversation on a machine the owner picks:
// in place on the machine where it was saved, or moved to another machine and
// resumed there. One attempt at a time (every machine button and Cancel are
// disabled while it runs): the server checks the destination and resumes
// (trigger or transfer-resume, confirmed for the same session); on this
// computer the tmux store then resumes "<cli>-<id>" locally. Success opens the
// session's tab through `opened` and asks to close; every failure stays in the
// sheet as a red line and one log line. An attempt is never cancelled: it
// holds copies and a guarded pointer and finishes after the sheet is gone.

#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneMac/sessionactions/MacResumeOnRequest.h"
#include "TolvaneMac/terminal/SelectedTerminal.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvane {

class MacResumeOnSheet : public QWidget {
    Q_OBJECT
public:
    /// What the sheet uses of the world: a fresh client per attempt, this
    /// computer's machine id and its tmux store.
    struct Parts {
        std::function<APIClient()> makeClient;
        /// This computer ("This Mac"): none when the registry has no such machine.
        std::function<std::optional<MachineID>()> thisComputer;
        /// TmuxStore::resume: the tmux name once it runs.
        std::function<QCoro::Task<std::optional<QString>>(QString cli, QString id)> resumeLocal;
        /// TmuxStore::justStarted.
        std::function<std::optional<LocalSession>(const QString& name)> justStarted;
        /// TmuxStore::lastError.
        std::function<std::optional<QString>()> lastError;
    };

    MacResumeOnSheet(MacResumeOnRequest request, Parts parts, QWidget* parent = nullptr);

    /// The registry row's name of `machine`, else its raw id.
    static QString rowName(const MachineID& machine);
    /// "Saved on <row name> · <CLI display name>".
    static QString savedOnText(const SessionAccessTarget& target);
    /// "Checking <name>…" (its own machine) or "Moving the saved conversation to <name> and resuming it there…".
    static QString progressText(const SessionAccessTarget& target, const MachineID& destination);
    /// The tab a resumed session opens as on a destination other than this computer.
    static SelectedTerminal remoteDestination(const SessionAccessTarget& target, const MachineID& destination);
    /// "resume-on-machine-" + the machine's raw id.
    static QString buttonIdentifier(const MachineID& machine);

    const MacResumeOnRequest& request() const { return m_request; }
    const std::optional<MachineID>& checking() const { return m_checking; }
    const std::optional<QString>& status() const { return m_status; }
    bool failed() const { return m_failed; }
    QPushButton* machineButton(const MachineID& machine) const;
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* statusLabel() const { return m_statusLabel; }

    /// Starts an attempt for `destination` (what a machine button does).
    void resumeOn(const MachineID& destination);

Q_SIGNALS:
    /// The resumed session's tab: the host selects it.
    void opened(const SelectedTerminal& tab);
    void closeRequested();
    /// An attempt ended (either way).
    void attemptFinished();

private:
    void updateView();
    void finishAttempt(std::optional<QString> failure, const MachineID& destination);

    MacResumeOnRequest m_request;
    Parts m_parts;
    std::optional<MachineID> m_checking;
    std::optional<QString> m_status;
    bool m_failed = false;
    QList<QPair<MachineID, QPushButton*>> m_buttons;
    QLabel* m_statusLabel = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace tolvane
