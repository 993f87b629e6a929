#pragma once
// The desktop's bar above a session surface: the kit's header shell made for
// one session. Left button: the window's rail toggle from the context (its
// label, or "Hide sessions" while no window has put one in). Title: the
// session's title, "<machine> · <CLI>" under it with the status dot. Mode
// segment: "Switch to Terminal" on a chat, "Switch to Chat" on a terminal, when
// the surface can switch (`surfaceSwitchRequested`). The title opens the
// session information sheet; the more button posts
// "TolvaneSessionActionsRequested" with the session's access target and a menu
// box whose `run` comes back here as `headerActionChosen`. While the session
// restarts the bar is drawn at 0.6 opacity.

#include "TolvaneKit/models/header/SessionTitleInfo.h"
#include "TolvaneKit/models/sessionactions/SessionActionID.h"
#include "TolvaneKit/models/sessionactions/SessionHeaderMenu.h"
#include "TolvaneKit/models/sessionlifecycle/SessionWorkspaceSurface.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace tolvane {

class AppContext;
class SceneActivitySource;
class SessionHeaderShell;
class SessionTitleSheet;

class SessionHeaderBar : public QWidget {
    Q_OBJECT
public:
    struct Session {
        SessionAccessTarget target;
        std::optional<SessionActivity> activity;
        SessionWorkspaceSurface surface = SessionWorkspaceSurface::conversation;
        bool canSwitchSurface = false;
    };

    /// `scene` (not owned) may be null: the bar follows its own window.
    SessionHeaderBar(AppContext& context, Session session, SceneActivitySource* scene = nullptr,
                     QWidget* parent = nullptr);

    void setActivity(const std::optional<SessionActivity>& activity);
    /// A new title of the session (the shell's title and the sheet's).
    void setTitle(const QString& title);
    QString title() const { return m_session.target.title; }
    void setSurface(SessionWorkspaceSurface surface, bool canSwitch);
    void setMenuContext(SessionHeaderMenuContext context) { m_menuContext = context; }

    SessionHeaderShell* shell() const { return m_shell; }
    SessionTitleSheet* titleSheet() const { return m_sheet; }
    /// "<machine display name> · <CLI display name>".
    QString subtitle() const;
    /// The info the sheet shows, built from the context's registry and title book.
    SessionTitleInfo titleInfo() const;
    /// Posts the actions request (what the more button does).
    void requestActions();

Q_SIGNALS:
    void surfaceSwitchRequested(SessionWorkspaceSurface surface);
    void headerActionChosen(const SessionActionID& id);

private:
    void refreshLeft();
    void refreshRestarting();
    void refreshTitle();

    AppContext& m_context;
    Session m_session;
    SessionHeaderMenuContext m_menuContext;
    SceneActivitySource* m_scene;
    SessionHeaderShell* m_shell;
    SessionTitleSheet* m_sheet;
};

} // namespace tolvane
