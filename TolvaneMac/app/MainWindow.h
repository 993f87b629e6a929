#pragma once

#include "TolvaneMac/window/MainWindowContent.h"

#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;

namespace tolvane {

class FleetSidebar;
class MainWindowContent;
class MainWindowTabState;
class MenuBarContent;
class SettingsWindow;
class TolvaneMacApp;

/// The main window: the sign-in screen while the owner is signed out, the
/// sidebar beside the session surfaces while signed in (rebuilt fresh at each
/// sign-in). It carries the application's menus (a first menu with About and
/// the update items, then "Fleet"), shows the tray icon "Tolvane" where the
/// desktop offers one (its menu is `MenuBarContent` while signed in, else
/// "Signed out"; a click brings the window back) and follows the appearance.
/// Its content first showing starts the application's launch work (once the
/// first rows are up while the start holds such work: `StartupWork`).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(TolvaneMacApp& app, QWidget* parent = nullptr);
    ~MainWindow() override;

    static constexpr int kDefaultWidth = 1150;
    static constexpr int kDefaultHeight = 760;

    /// "Tolvane Desktop · " followed by the version display.
    static QString windowTitleText();

    /// The tray menu shown while signed out.
    QMenu* signedOutTrayMenu() const { return m_signedOutMenu.get(); }
    MenuBarContent& menuBarContent() const { return *m_menuBarContent; }
    /// The update items of the first menu.
    QAction* checkForUpdatesAction() const { return m_checkAction; }
    QAction* restartAction() const { return m_restartAction; }
    /// Opens (or raises) the Settings window.
    void openSettings();
    /// A "tolvane:" link handed over from outside (another process): a
    /// settings link waits for the Settings window, which opens; any other
    /// goes to the window's link host.
    void openLink(const QString& link);
    SettingsWindow* settingsWindow() const { return m_settings; }
    /// The signed-in content (sidebar, tabs, overlays); none while signed out.
    MainWindowContent* content() const { return m_content; }

    void bringToFront();

    /// The selected tab and the open tabs of the signed-in content (fresh at
    /// each sign-in); null while signed out.
    MainWindowTabState* tabState() const { return m_tabs; }
    /// The session rail; null while signed out.
    FleetSidebar* fleetSidebar() const { return m_sidebar; }
    /// Runs `seen` once, at the event loop's next turn after the rail's list
    /// first paints with session rows on screen (that frame is then shown), or
    /// `capMs` after this call when none come (signed out, an empty fleet, a
    /// server that does not answer); never after the window is gone. The
    /// rail may be made after the call (signed-in content is built at each sign-in).
    void whenFirstRowsShown(int capMs, std::function<void()> seen);

Q_SIGNALS:
    /// The owner chose Quit in the tray menu.
    void quitRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void updateUpdateItems();
    void showContent();
    QWidget* makeSignedInContent();

    TolvaneMacApp& m_app;
    std::unique_ptr<QMenu> m_signedOutMenu;
    std::unique_ptr<MenuBarContent> m_menuBarContent;
    QAction* m_checkAction = nullptr;
    QAction* m_restartAction = nullptr;
    SettingsWindow* m_settings = nullptr;
    MainWindowTabState* m_tabs = nullptr;
    FleetSidebar* m_sidebar = nullptr;
    std::optional<bool> m_shownSignedOut;
    QPointer<MainWindowContent> m_content;
    // Content a sign-in change took down, until its deferred deletion: it
    // reads the application, so it goes with the window at the latest.
    QList<QPointer<QWidget>> m_takenDown;
};

} // namespace tolvane
