#pragma once
// The session rail of the main window. Top to bottom: the update banner, the
// brand line, the "New session" button, the search panel, the load notice
// ("Refreshing sessions…" after 1 s, with seconds, 15 s budget) and the
// machine reach lines; then the notice lines (Tailscale, tmux error and
// degraded note, the toast), the organised list of every session of the
// fleet, the session restore section (not while a search or filter is
// active) and the empty rail space; the account footer at the bottom. A
// jump-back chip floats over the list's foot while the open session's row is
// scrolled away, and a quiet dot shows background reloads.
//
// The sidebar owns the rail's store (`FleetSidebarStore`: loading, the saved
// list, the 30-second reload while shown, pinned order, organising, delete)
// and its row actions (`FleetSidebarActions`), hosts the sheets (the session
// action sheet on "TolvaneSessionActionsRequested", resume on another
// machine, OpenCode rename/delete) and the delete confirmation, and writes
// the window's selection through the window's tab state.

#include "TolvaneKit/models/header/SessionHeaderMenuBox.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneMac/sidebar/MacOrganizerActions.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QPushButton;

namespace tolvane {

class ContinuityRailSection;
class ContinuityStore;
class LiveContinuityStore;
class FleetSidebarRowActions;
class FleetSidebarActions;
class FleetSidebarList;
class FleetSidebarSheets;
class FleetSidebarNotices;
class MachineReachLines;
class FleetSidebarStore;
class MainWindowTabState;
class NewSessionSection;
class ProgressNotice;
class QuietRefreshDot;
class RailLoadGate;
class RailSidebarControls;
class MacFilterCLIs;
class MacSessionJumpBackChip;
class MacSessionTouch;
class SheetWindow;
class TolvaneMacApp;

class FleetSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr double searchBudgetSeconds = 15;
    static constexpr double noticeDelaySeconds = 1;
    static constexpr int emptySpaceHeight = 72;
    /// Where the "show workers and automation" choice is kept.
    static inline const QString showWorkersKey = QStringLiteral("mac.rail.showWorkersAndAutomation");

    FleetSidebar(TolvaneMacApp& app, MainWindowTabState& tabs, QWidget* parent = nullptr);
    ~FleetSidebar() override;

    FleetSidebarStore& store() const { return *m_store; }
    FleetSidebarActions& actions() const { return *m_actions; }
    FleetSidebarList* list() const { return m_list; }
    RailSidebarControls* controls() const { return m_controls; }
    /// The installed CLIs of the ready machines, for the CLI filter.
    MacFilterCLIs* filterCLIs() const { return m_filterCLIs; }
    RailLoadGate& searchGate() const { return *m_gate; }
    ProgressNotice* loadNotice() const { return m_loadNotice; }
    FleetSidebarNotices* notices() const { return m_notices; }
    MachineReachLines* reachLines() const { return m_reachLines; }
    ContinuityRailSection* restoreSection() const { return m_restore; }
    MacSessionJumpBackChip* jumpBackChip() const { return m_jumpBack; }
    QuietRefreshDot* refreshDot() const { return m_refreshDot; }
    MacSessionTouch& touch() const { return *m_touch; }
    QMessageBox* deleteConfirmation() const;
    SheetWindow* presentedSheet() const;

    /// The row actions, and their action-sheet form (close now, act 0.25 s later).
    MacOrganizerActions organizerActions();
    MacOrganizerActions toolbarOrganizerActions();

    /// The search text, a filter other than the defaults, or workers and automation shown.
    bool searchActive() const;
    /// The row of the selected tab's session, if it is listed.
    std::optional<FleetSearchSession> openSession() const;
    std::optional<FleetSearchSession> row(const QString& key) const;

    /// The session whose action sheet is open.
    const std::optional<SessionAccessTarget>& actionTarget() const { return m_actionTarget; }
    /// The header menu that came with the open sheet's request (null when the
    /// sheet was opened from the rail or by a request without one).
    const SessionHeaderMenuBoxRef& actionHeaderMenu() const { return m_actionHeaderMenu; }
    /// `anchor`: where the control that asked is on screen (the sheet opens under it).
    void setActionTarget(std::optional<SessionAccessTarget> target, SessionHeaderMenuBoxRef headerMenu = nullptr,
                         std::optional<QRect> anchor = std::nullopt);
    void setPendingResumeOn(std::optional<MacResumeOnRequest> request);
    void setPendingOpenCodeManagement(std::optional<MacOpenCodeManagementRequest> request);
    FleetSidebarSheets& sheets() const { return *m_sheets; }

    /// The window's kill flow: asks the owner first, or kills at once (an
    /// action the owner already confirmed). Without them no kill is offered.
    std::function<void(const SessionAccessTarget&)> onKill;
    std::function<void(const SessionAccessTarget&)> onKillConfirmed;
    /// The window's hand-off: asks to hand the source to the CLI; and whether one runs.
    std::function<void(const SessionHandoffSource&, const CLIKind&)> onHandoff;
    std::function<bool(const SessionHandoffSource&)> handoffRunning;
    /// The continuity store the rows and cards read.
    ContinuityStore& continuity() const { return *m_continuity; }
    /// The same store with its status, notice and row actions.
    LiveContinuityStore& liveContinuity() const { return *m_live; }
    /// The rail rows' card, context menu, archive confirmation and sheets.
    FleetSidebarRowActions& rowActions() const { return *m_rowActions; }

Q_SIGNALS:
    void settingsRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// Tab order top to bottom (see the .cpp).
    void orderFocusChain();
    void buildStore();
    void buildActions();
    QWidget* buildTopInset(QWidget* updateBanner);
    void showRows();
    void applyFilter();
    void updateGate();
    void updateJumpBack();
    void placeOverlays();
    void updateRefreshDot();
    void presentSheet(QWidget* frame, std::optional<QRect> anchor = std::nullopt);
    void dismissSheet();
    void showDeleteConfirmation();

    TolvaneMacApp& m_app;
    MainWindowTabState& m_tabs;
    MacSessionTouch* m_touch = nullptr;
    FleetSidebarStore* m_store = nullptr;
    FleetSidebarActions* m_actions = nullptr;
    RailLoadGate* m_gate = nullptr;
    bool m_gateLoading = false;
    bool m_gateQuiet = false;
    RailSidebarControls* m_controls = nullptr;
    MacFilterCLIs* m_filterCLIs = nullptr;
    QStringList m_filterMachineIDs;
    NewSessionSection* m_newSession = nullptr;
    ProgressNotice* m_loadNotice = nullptr;
    MachineReachLines* m_reachLines = nullptr;
    FleetSidebarNotices* m_notices = nullptr;
    FleetSidebarList* m_list = nullptr;
    ContinuityRailSection* m_restore = nullptr;
    QPushButton* m_emptySpace = nullptr;
    MacSessionJumpBackChip* m_jumpBack = nullptr;
    QuietRefreshDot* m_refreshDot = nullptr;
    QPointer<QMessageBox> m_deleteBox;
    QPointer<SheetWindow> m_sheet;
    std::optional<SessionAccessTarget> m_actionTarget;
    SessionHeaderMenuBoxRef m_actionHeaderMenu;
    FleetSidebarSheets* m_sheets = nullptr;
    ContinuityStore* m_continuity = nullptr;
    LiveContinuityStore* m_live = nullptr;
    FleetSidebarRowActions* m_rowActions = nullptr;
};

} // namespace tolvane
