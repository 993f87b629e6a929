#pragma once
// What a row of the session rail does when it is opened or controlled, and
// the action-sheet form of the row actions (close the sheet, act 0.25 s
// later). Opening marks the session used, reuses an open tab, and opens a
// conversation or a terminal, resuming a saved session of this computer in
// tmux first. Main thread; no widgets.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneMac/sidebar/MacSidebarSelectionRouting.h"

#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;
class FleetSidebarStore;

class FleetSidebarActions : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 toolbarActionDelayMs = 250;

    enum class Surface { conversation, terminal };

    struct Parts {
        FleetSidebarStore* store = nullptr; // receives the toast
        Clock* clock = nullptr;
        /// This computer's machine id (the registry's first machine with the host's OS).
        std::function<std::optional<MachineID>()> thisComputer;
        /// Marks a session as just used; not awaited, failures silent.
        std::function<void(const SessionAccessTarget&)> touch;
        /// The main window's routing to an already open tab of the session.
        std::function<bool(const SelectedTerminal&)> openExisting;
        /// The selection through the tab policy, and the direct one.
        TabSelectionBinding selected;
        TabSelectionBinding modeSelection;
        /// This computer's tmux sessions now.
        std::function<QList<LocalSession>()> localSessions;
        /// Resumes a saved session in tmux; the tmux name once it runs.
        std::function<QCoro::Task<std::optional<QString>>(QString cli, QString id)> resume;
        /// The local session of a just started or resumed tmux name.
        std::function<std::optional<LocalSession>(const QString& name)> justStarted;
        /// The tmux store's last error text.
        std::function<std::optional<QString>()> resumeError;
    };

    explicit FleetSidebarActions(Parts parts, QObject* parent = nullptr);

    /// Conversation for a headless CLI anywhere and for "opencode" on the
    /// home server; terminal otherwise.
    static Surface surfaceFor(const FleetSearchSession& row);

    /// A plain click on a row.
    QCoro::Task<void> openSearchResult(FleetSearchSession row, CancellationToken token = CancellationToken::none());
    /// Starts `openSearchResult`; nothing waits for it.
    void open(const FleetSearchSession& row);
    /// Opens the row's terminal directly (no touch, no open-tab lookup);
    /// nothing changes when its CLI has no terminal.
    void control(const FleetSearchSession& row);

    /// Runs `action` 0.25 s later on the clock; a cancelled wait runs nothing.
    void runToolbarAction(std::function<void()> action);
    /// The action-sheet form of a row action: closes the sheet at once, acts later.
    std::function<void()> toolbarAction(std::function<void()> closeSheet, std::function<void()> action);

private:
    std::optional<LocalSession> matchingLocal(const FleetSearchSession& row) const;
    bool onThisComputer(const FleetSearchSession& row) const;

    Parts m_parts;
};

} // namespace tolvane
