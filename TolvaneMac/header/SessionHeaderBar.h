#pragma once
// The bar at the top of a session tab: the kit's header shell made for one
// session. Left button: the window's rail toggle from the context ("Hide
// sessions" / "Show sessions" / "Sessions"; "Hide sessions" while no window
// has put one in); pressing it leaves the breadcrumb "rail" "hide_mac" (a
// shown, non-drawer rail) or "show_mac" and toggles the rail. Title: the
// session's title, "<machine> · <CLI>" under it with the status. Mode
// segment: "Switch to Terminal" on a chat, "Switch to Chat" on a terminal, when
// the surface can switch (`surfaceSwitchRequested`). The title opens the
// session information sheet. Its "Computer" row only marks the Computer
// screen as wanted and closes the sheet; once the sheet has gone, on the next
// turn of the event loop, the bar presents the Computer screen (no slot) as a
// sheet over its window, one at a time.
//
// Status: none for a saved session (its rail row is not live); otherwise the
// conversation store's activity, else the row's, else `unknown`. The bar is
// drawn at 0.6 opacity only while its row's restart state is "restarting".
//
// The more button posts "TolvaneSessionActionsRequested" with the session's
// access target and a menu box: the host's offers (`setMenuContext`: select
// messages, read history, OpenCode controls, the helper-traffic switch), the
// store's working flag, "Stop turn" when the CLI accepts a stop and the stop
// window allows it (the conversation's events on a chat, none on a terminal),
// and the "chat.showToolSteps" switch on a chat. The box's `run` stops the
// turn through the store, flips the two switches, and reports every id as
// `headerActionChosen` for the host.

#include "TolvaneKit/models/header/SessionTitleInfo.h"
#include "TolvaneKit/models/machines/MachineRow.h"
#include "TolvaneKit/models/sessionactions/SessionActionID.h"
#include "TolvaneKit/models/sessionactions/SessionHeaderMenu.h"
#include "TolvaneKit/models/sessionlifecycle/SessionWorkspaceSurface.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

namespace tolvane {

class AppContext;
class CrashLaunchContext;
class SceneActivitySource;
class SessionConversationStore;
class SessionConversationWorkspaceRegistry;
class SessionHeaderShell;
class SessionModelStore;
class SessionTitleSheet;
class SheetWindow;

class SessionHeaderBar : public QWidget {
    Q_OBJECT
public:
    struct Session {
        SessionAccessTarget target;
        std::optional<SessionActivity> activity;
        SessionWorkspaceSurface surface = SessionWorkspaceSurface::conversation;
        bool canSwitchSurface = false;
        /// Where the session's conversation store comes from (null: the application's registry).
        SessionConversationWorkspaceRegistry* registry = nullptr;
        /// Where the rail button's breadcrumbs go (null: none are left).
        std::shared_ptr<CrashLaunchContext> breadcrumbs;
    };

    static inline const QString showToolStepsKey = QStringLiteral("chat.showToolSteps");

    /// `scene` (not owned) may be null: the bar follows its own window.
    SessionHeaderBar(AppContext& context, Session session, SceneActivitySource* scene = nullptr,
                     QWidget* parent = nullptr);

    /// The host's activity for a session the store and the rail know nothing of.
    void setActivity(const std::optional<SessionActivity>& activity);
    /// The status shown (see above).
    std::optional<SessionActivity> status() const;
    bool isRestarting() const;
    /// The session's conversation store (null when the registry makes none).
    SessionConversationStore* store() const { return m_store.get(); }
    /// The conversation's helper-traffic switch (none: not offered).
    void setHelperTraffic(std::optional<bool> shown);
    std::optional<bool> helperTraffic() const { return m_menuContext.showHelperTraffic; }
    /// A new title of the session (the shell's title and the sheet's).
    void setTitle(const QString& title);
    QString title() const { return m_session.target.title; }
    void setSurface(SessionWorkspaceSurface surface, bool canSwitch);
    void setMenuContext(SessionHeaderMenuContext context) { m_menuContext = context; }

    SessionHeaderShell* shell() const { return m_shell; }
    SessionTitleSheet* titleSheet() const { return m_sheet; }
    /// The session's model store (the information sheet's picker drives it).
    SessionModelStore* modelStore() const { return m_models; }
    /// The current model's label (empty until the catalogue names one).
    QString modelLabel() const { return m_modelLabel; }
    /// "<machine display name> · <CLI display name>"; a local tab ("mac")
    /// names this computer as the rail does.
    QString subtitle() const;
    /// The info the sheet shows, built from the context's registry and title book.
    SessionTitleInfo titleInfo() const;
    /// Posts the actions request (what the more button does).
    void requestActions();
    /// The menu context the more button sends now.
    SessionHeaderMenuContext menuContext() const;
    /// What the menu box's `run` does for `id`.
    void run(const SessionActionID& id);
    /// The rail button: breadcrumb, then the toggle.
    void pressRail();
    /// The information sheet's open-computer action (see above).
    void openComputer();
    bool isComputerPending() const { return m_pendingComputer; }
    /// The Computer screen's sheet while it is up.
    SheetWindow* computerSheet() const;

Q_SIGNALS:
    void surfaceSwitchRequested(SessionWorkspaceSurface surface);
    void headerActionChosen(const SessionActionID& id);
    void helperTrafficChanged(bool shown);
    void modelLabelChanged(const QString& label);

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// The registry row of the session's machine (this computer's for "mac").
    std::optional<MachineRow> machineRow() const;
    void refreshLeft();
    void refreshRestarting();
    void refreshTitle();
    void refreshStatus();
    void showComputer();

    AppContext& m_context;
    Session m_session;
    SessionHeaderMenuContext m_menuContext;
    SceneActivitySource* m_scene;
    SessionHeaderShell* m_shell;
    SessionTitleSheet* m_sheet;
    SessionModelStore* m_models;
    QString m_modelLabel;
    std::shared_ptr<SessionConversationStore> m_store;
    bool m_pendingComputer = false;
    QPointer<SheetWindow> m_computerSheet;
};

} // namespace tolvane
