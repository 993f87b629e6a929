#pragma once
// The tray menu while signed in: the version caption, how many local tmux
// sessions run, buttons for the first eight of them ("cli: " + title, or the
// first 8 characters of the id), the fleet actions, "Open Tolvane Desktop"
// and "Quit". Every action asks for the application to come to the front
// (`activateRequested`) before it sets its fleet flag; Quit asks for the
// normal quit (`quitRequested`). The menu follows the tmux store.
// Main thread only.

#include <QtCore/QObject>
#include <QtCore/QString>

class QMenu;

namespace tolvane {

class FleetOps;
struct LocalSession;
class TmuxStore;

class MenuBarContent : public QObject {
    Q_OBJECT
public:
    static constexpr int maxSessionItems = 8;

    MenuBarContent(TmuxStore& store, FleetOps& ops, QObject* parent = nullptr);
    ~MenuBarContent() override;

    QMenu* menu() const { return m_menu; }

    /// "Tolvane Desktop " + the version display.
    static QString caption();
    /// "No sessions running", "1 session running", "N sessions running".
    static QString statusLine(qsizetype count);
    /// "cli: " + title, or the first 8 characters of the id.
    static QString sessionTitle(const LocalSession& session);

Q_SIGNALS:
    void activateRequested();
    /// "Settings…": open the Settings window.
    void settingsRequested();
    void quitRequested();

private:
    void rebuild();

    TmuxStore& m_store;
    FleetOps& m_ops;
    QMenu* m_menu;
};

} // namespace tolvane
