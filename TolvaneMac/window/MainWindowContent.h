#pragma once
// The signed-in content of the main window: the sidebar beside the detail
// area of open tabs, in a splitter whose sidebar pane collapses but never
// stays narrower than 340, with the window's overlays (the arrival banner and
// the attach-ended notice), its alerts (kill confirmation, session notice) and
// sheets (the fleet sheets, history, CLI sign-in). The hand-off confirmation,
// progress strip and notice are the hand-off presentation's. It builds each
// tab's surface under a session header, puts its rail toggle in the
// application context for those headers, kills sessions, runs hand-offs,
// opens a conversation's terminal (typing a slash command into it), and
// announces main sessions of this computer that were started elsewhere.
// Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/organizer/SessionType.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoff.h"
#include "TolvaneKit/models/sessionlifecycle/SessionWorkspaceSurface.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/terminal/SelectedTerminal.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLabel;
class QSplitter;

namespace tolvane {

class ArrivalBanner;
class MacSessionHandoffPresentation;
class MacSessionHandoffPresenter;
class MacSidebarMinWidth;
class MainWindowTabState;
class SessionDetailArea;
class SessionHeaderBar;
class SessionRailToggleSlot;
class SessionHandoffCoordinator;
class TabSurfaceContext;
class TolvaneMacApp;

class MainWindowContent : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 arrivalBannerMs = 6000;
    static constexpr qint64 attachNoticeMs = 8000;
    static constexpr int railToggleMs = 200;
    static inline const QString railHiddenKey = QStringLiteral("mac.rail.hidden");
    static inline const QString notifyElsewhereKey = QStringLiteral("notifySessionStartsElsewhere");

    /// `sidebar` becomes the left pane (the window's fleet sidebar); `tabs`
    /// is the window's state, shared with the sidebar.
    MainWindowContent(TolvaneMacApp& app, MainWindowTabState& tabs, QWidget* sidebar, QWidget* parent = nullptr);
    ~MainWindowContent() override;

    MainWindowTabState& state() const { return *m_state; }
    SessionDetailArea* detail() const { return m_detail; }
    QSplitter* splitter() const { return m_splitter; }
    QWidget* sidebarPane() const { return m_sidebar; }
    MacSidebarMinWidth* sidebarMinWidth() const { return m_minWidth; }
    MacSessionHandoffPresenter& handoffPresenter() const { return *m_presenter; }
    SessionHandoffCoordinator& handoffCoordinator() const { return *m_coordinator; }
    ArrivalBanner* arrivalBanner() const { return m_banner; }
    QLabel* attachNotice() const { return m_attachNotice; }
    MacSessionHandoffPresentation& handoffPresentation() const { return *m_presentation; }
    /// The hand-off progress strip over the bottom of the content.
    QWidget* progressPill() const;
    const std::optional<SessionType>& arrivalType() const { return m_arrivalType; }

    // ---- Layout ----------------------------------------------------------------------
    double windowWidth() const { return m_windowWidth; }
    /// The ideal sidebar width for the last measured window width.
    double idealSidebarWidth() const;
    /// Shows or hides the sidebar and stores "mac.rail.hidden".
    void toggleRail();
    bool railShowing() const;

    // ---- What the sidebar asks -------------------------------------------------------
    /// Asks the owner to confirm a kill.
    void requestKill(const SessionAccessTarget& target);
    /// Kills without asking (the sidebar confirmed it).
    void killConfirmed(const SessionAccessTarget& target);
    /// Kills the session's running process; never throws. A kill while one
    /// runs does nothing.
    QCoro::Task<void> kill(SessionAccessTarget target);
    /// Asks the owner to confirm a hand-off.
    void requestHandoff(const SessionHandoffSource& source, const CLIKind& target);
    /// Runs the hand-off waiting for confirmation.
    void confirmHandoff();
    void viewOnly(const SessionAccessTarget& target);

    // ---- Surfaces ---------------------------------------------------------------------
    /// Opens the session's terminal tab; with `input`, types it there (a local
    /// session at once, before its tab is shown; a remote one once connected).
    void openConversationTerminal(const SessionAccessTarget& target, std::optional<QString> input);
    void selectSurface(SessionWorkspaceSurface surface, const SessionAccessTarget& target);
    void openHandoffTarget(const SessionHandoffTarget& target, const MachineID& machine);
    void showClipboardError(const QString& message);
    /// A local terminal of `name` ended while its tab was open.
    void handleUnexpectedExit(const QString& name, std::optional<int> exitCode);
    /// The title the header of a session shows.
    QString headerTitle(const SessionAccessTarget& target) const;

    // ---- Arrivals ---------------------------------------------------------------------
    void resolveArrivalType(const LocalSession& session);
    bool notifySessionStartsElsewhere() const;
    /// Writes the setting; turning it off ends a pending arrival.
    void setNotifySessionStartsElsewhere(bool on);

    // ---- Presentations ----------------------------------------------------------------
    QMessageBox* killDialog() const { return m_killDialog; }
    QMessageBox* noticeBox() const { return m_noticeBox; }
    QMessageBox* handoffDialog() const;
    QMessageBox* handoffNoticeBox() const;
    SheetWindow* fleetSheet(FleetOps::Flag flag) const { return m_fleetSheets.value(int(flag)); }
    SheetWindow* historySheet() const { return m_historySheet; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSurface(const SelectedTerminal& tab, TabSurfaceContext* context);
    QWidget* localSurface(const LocalSession& session);
    QWidget* remoteSurface(const RemoteTarget& target);
    /// `body` under the session's header; `surface` is what the body shows.
    QWidget* headerOver(const SessionAccessTarget& target, QWidget* body, SessionWorkspaceSurface surface);
    /// Puts this window's rail toggle (matching the rail's state) in the context.
    void publishRailToggle();
    void onSelectionChanged();
    void refreshDetail();
    void onAppearedChanged();
    void onAttachErrorChanged();
    void updateCorner();
    void placeOverlays();
    void applyIdealWidth();
    void showKillDialog();
    void showNoticeBox();
    void onFleetFlag(FleetOps::Flag flag, bool value);
    void showHistorySheet();
    void showSignInSheet();
    void handlePendingOpen();
    void handlePendingSignIn();
    std::optional<MachineID> thisComputer() const;

    TolvaneMacApp& m_app;
    MainWindowTabState* m_state = nullptr;
    MacSessionHandoffPresenter* m_presenter = nullptr;
    /// The server client the terminal surfaces keep a reference to.
    std::optional<APIClient> m_client;
    std::unique_ptr<SessionHandoffCoordinator> m_coordinator;
    QSplitter* m_splitter = nullptr;
    QWidget* m_sidebar = nullptr;
    SessionDetailArea* m_detail = nullptr;
    MacSidebarMinWidth* m_minWidth = nullptr;
    MacSessionHandoffPresentation* m_presentation = nullptr;
    QWidget* m_corner = nullptr;
    ArrivalBanner* m_banner = nullptr;
    QLabel* m_attachNotice = nullptr;
    QPointer<QMessageBox> m_killDialog;
    QPointer<QMessageBox> m_noticeBox;
    QHash<int, QPointer<SheetWindow>> m_fleetSheets;
    QPointer<SheetWindow> m_historySheet;
    /// The context's toggle slot; a window deleted late (after its context) leaves it alone.
    QPointer<SessionRailToggleSlot> m_railToggleSlot;
    QPointer<SheetWindow> m_signInSheet;
    QHash<QString, SessionWorkspaceSurface> m_surfaceBySession;
    std::optional<SessionType> m_arrivalType;
    std::optional<CancellationToken> m_arrivalTimeout;
    std::optional<CancellationToken> m_attachTimeout;
    double m_windowWidth = 1280;
    double m_appliedIdeal = -1;
    int m_restoreWidth = 0;
};

} // namespace tolvane
