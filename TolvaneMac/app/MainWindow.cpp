/*
 * Builds the main window and swaps its centre between the sign-in view and the signed-in content.
 * The constructor makes the menus, hooks up the tray and calls showContent once; later calls come
 * from signedOutChanged. Each sign-in makes new tab state, then the rail, then the content around
 * both, while the menus, the tray content and the Settings window, made on first use, live through
 * sign-in changes. Links from another process enter through openLink, which passes them to the
 * Google sign-in, to Settings or to the content's link host. A small event filter reports the
 * first painted session rows.
 */
#include "TolvaneMac/app/MainWindow.h"

#include "TolvaneKit/views/pages/PagesSettingsView.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/AppVersionIdentity.h"
#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/StartupWork.h"
#include "TolvaneKit/platform/SingleInstance.h"
#include "TolvaneKit/stores/settings/SettingsV2DeepLink.h"
#include "TolvaneKit/views/connections/GoogleSignIn.h"
#include "TolvaneKit/views/pages/LinkHost.h"
#include "TolvaneKit/models/rail/SessionRailRowMetrics.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/app/MainWindowTabState.h"
#include "TolvaneMac/machines/MachineViewsEntry.h"
#include "TolvaneMac/sidebar/FleetSidebar.h"
#include "TolvaneMac/sidebar/FleetSidebarList.h"
#include "TolvaneMac/settings/checks/ChecksCleanupPanes.h"
#include "TolvaneMac/settings/integrations/IntegrationsPanes.h"
#include "TolvaneMac/settings/SettingsStoreFleetBackend.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "TolvaneMac/settings/SettingsWindowPanes.h"
#include "TolvaneMac/skills/SkillsSettingsSheet.h"
#include "TolvaneMac/settings/ConnectionDiagnosticsSheets.h"
#include "TolvaneMac/dictation/DictationSettingsPane.h"
#include "TolvaneMac/signin/MacAccountSignedOutView.h"
#include "TolvaneMac/tray/MenuBarContent.h"
#include "TolvaneMac/update/DesktopUpdateStore.h"
#include "TolvaneMac/window/MacMainWindowMarker.h"
#include "TolvaneMac/sessionactions/SessionHandoffController.h"
#include "TolvaneMac/sessionactions/SessionKillController.h"
#include "TolvaneMac/window/MainWindowContent.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

/// Looks at the application's paints until the rail's list of one window
/// paints while it holds session rows (not only its headers or a placeholder).
class MainWindowFirstRowsFilter final : public QObject {
public:
    // Watches the whole application, because the rail may not exist yet when the wait starts. The
    // window is the parent, so a window that goes away takes the filter and its pending callbacks
    // with it.
    MainWindowFirstRowsFilter(QWidget* window, std::function<void()> seen)
        : QObject(window)
        , m_window(window)
        , m_seen(std::move(seen))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    void finishSoon()
    {
        // Both a paint and the time cap end up here; the first one wins and the other finds the
        // flag set.
        if (m_finishing) return;
        m_finishing = true;
        QCoreApplication::instance()->removeEventFilter(this);
        // After the paint under way has been flushed to the screen.
        QTimer::singleShot(0, this, [this] {
            if (const std::function<void()> seen = std::exchange(m_seen, {})) seen();
            deleteLater();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees the paint before the viewport does, so the rows are not drawn yet at
        // this point. Returning false lets the paint go on as usual.
        if (event->type() == QEvent::Paint && !m_finishing && paintsRailRows(watched)) finishSoon();
        return false;
    }

private:
    bool paintsRailRows(QObject* watched) const
    {
        auto* viewport = qobject_cast<QWidget*>(watched);
        if (!viewport || viewport->window() != m_window) return false;
        // A scroll area paints its rows in its viewport, whose parent is the list itself.
        // Comparing with the list's own viewport leaves out other child widgets of the list.
        auto* list = qobject_cast<FleetSidebarList*>(viewport->parent());
        if (!list || list->viewport() != viewport) return false;
        return !list->sessions().isEmpty();
    }

    QWidget* m_window;
    std::function<void()> m_seen;
    bool m_finishing = false;
};

} // namespace

MainWindow::MainWindow(TolvaneMacApp& app, QWidget* parent)
    : QMainWindow(parent)
    , m_app(app)
    , m_signedOutMenu(std::make_unique<QMenu>())
    , m_menuBarContent(std::make_unique<MenuBarContent>(app.store(), app.ops()))
{
    MacMainWindowMarker::mark(this);
    setWindowTitle(windowTitleText());
    resize(kDefaultWidth, kDefaultHeight);
    DesignQtPalette::follow(this);
    DesignQtPalette::followEveryWindow(); // sheets, popups and message boxes too

    m_signedOutMenu->setObjectName(QStringLiteral("tray-signed-out"));
    m_signedOutMenu->addAction(QStringLiteral("Signed out"))->setEnabled(false);
    connect(m_menuBarContent.get(), &MenuBarContent::activateRequested, this, &MainWindow::bringToFront);
    connect(m_menuBarContent.get(), &MenuBarContent::quitRequested, this, &MainWindow::quitRequested);
    connect(m_menuBarContent.get(), &MenuBarContent::settingsRequested, this, &MainWindow::openSettings);

    buildMenus();
    SystemTray& tray = *m_app.context().platform().tray;
    connect(&tray, &SystemTray::activated, this, &MainWindow::bringToFront);
    tray.show(QStringLiteral("Tolvane"));

    connect(&m_app, &TolvaneMacApp::signedOutChanged, this, &MainWindow::showContent);
    // Shows the starting state without waiting for a signal. m_shownSignedOut is still empty here,
    // and an empty optional equals neither true nor false, so this call gets past the early return
    // and builds the content.
    showContent();
    if (SingleInstance* instance = m_app.context().platform().singleInstance.get())
        connect(instance, &SingleInstance::received, this, &MainWindow::openLink);
}

// The body runs before the members are destroyed, so both menus still exist while the tray lets go
// of them.
MainWindow::~MainWindow()
{
    // The tray may outlive the window: it must not keep a menu that goes away with it.
    m_app.context().platform().tray->setMenu(nullptr);
    // Taken-down content still waiting for its deferred deletion would
    // otherwise outlive the window and the application it reads.
    for (const QPointer<QWidget>& old : std::exchange(m_takenDown, {})) delete old.data();
}

QString MainWindow::windowTitleText()
{
    return AppVersionIdentity::mainWindowTitle();
}

void MainWindow::buildMenus()
{
    QMenu* application = menuBar()->addMenu(QStringLiteral("Tolvane"));
    application->setObjectName(QStringLiteral("application-menu"));
    QAction* about = application->addAction(QStringLiteral("About Tolvane Desktop"));
    connect(about, &QAction::triggered, this, [this] {
        QMessageBox::about(this, QStringLiteral("Tolvane Desktop"), windowTitleText());
    });
    QAction* settings = application->addAction(QStringLiteral("Settings…"));
    settings->setObjectName(QStringLiteral("open-settings"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // Application-wide, so the keys work while another window of the application has the focus.
    settings->setShortcutContext(Qt::ApplicationShortcut);
    connect(settings, &QAction::triggered, this, &MainWindow::openSettings);
    m_checkAction = application->addAction(QStringLiteral("Check for Updates…"));
    m_checkAction->setObjectName(QStringLiteral("check-for-updates"));
    m_restartAction = application->addAction(QStringLiteral("Update ready — Restart"));
    m_restartAction->setObjectName(QStringLiteral("update-restart"));
    DesktopUpdateStore* update = &m_app.desktopUpdate();
    connect(m_checkAction, &QAction::triggered, this, [this, update] {
        OwnedTask::start(this, QStringLiteral("update check"), [update](CancellationToken) { return update->checkNow(); });
    });
    connect(m_restartAction, &QAction::triggered, this, [this, update] {
        OwnedTask::start(this, QStringLiteral("update restart"), [update](CancellationToken) { return update->restartNow(); });
    });
    connect(update, &DesktopUpdateStore::changed, this, &MainWindow::updateUpdateItems);
    updateUpdateItems();

    QMenu* fleet = menuBar()->addMenu(QStringLiteral("Fleet"));
    fleet->setObjectName(QStringLiteral("fleet-menu"));
    FleetOps* ops = &m_app.ops();
    // A Fleet item only raises its flag in FleetOps. With ops as the context object, the
    // connection ends when ops is destroyed.
    const auto item = [fleet, ops](const QString& title, FleetOps::Flag flag) {
        QAction* action = fleet->addAction(title);
        QObject::connect(action, &QAction::triggered, ops, [ops, flag] { ops->set(flag, true); });
    };
    item(QStringLiteral("New session…"), FleetOps::Flag::newSession);
    item(QStringLiteral("Machine icons && names…"), FleetOps::Flag::machineDisplay); // "&&": a plain "&", not a mnemonic
    item(QStringLiteral("Update CLIs…"), FleetOps::Flag::update);
    item(QStringLiteral("Assign a task…"), FleetOps::Flag::assign);
    item(QStringLiteral("Fleet Supervisor…"), FleetOps::Flag::supervisor);

    QMenu* view = menuBar()->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("view-menu"));
    QAction* toggle = view->addAction(QStringLiteral("Toggle Sidebar"));
    toggle->setObjectName(QStringLiteral("toggle-sidebar"));
    toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    connect(toggle, &QAction::triggered, this, [this] {
        if (m_content) m_content->toggleRail();
    });
}

// The two items follow different flags: a running check disables only the check item, while
// applying an update disables both. With an update ready and a newer one downloading, the restart
// item stays visible but carries the download text.
void MainWindow::updateUpdateItems()
{
    const DesktopUpdateStore& update = m_app.desktopUpdate();
    m_checkAction->setText(update.checking() ? QStringLiteral("Checking for Updates…") : QStringLiteral("Check for Updates…"));
    m_checkAction->setEnabled(!update.checking() && !update.applying());
    m_restartAction->setVisible(update.updateReady());
    m_restartAction->setText(update.downloading() ? QStringLiteral("Downloading a newer update…")
                                                  : QStringLiteral("Update ready — Restart"));
    m_restartAction->setEnabled(!update.applying());
}

void MainWindow::showContent()
{
    const bool signedOut = m_app.signedOut();
    SystemTray& tray = *m_app.context().platform().tray;
    // Set on every call, even when the state shown is unchanged and the rest is skipped.
    tray.setMenu(signedOut ? m_signedOutMenu.get() : m_menuBarContent->menu());
    if (m_shownSignedOut == signedOut) return;
    m_shownSignedOut = signedOut;
    // takeCentralWidget passes ownership to this method, where setCentralWidget would have deleted
    // the old widget by itself. The deletion is deferred because the change can come out of a
    // signal of that very widget, such as signedIn, whose code must still return into a live
    // object.
    if (QWidget* old = takeCentralWidget()) {
        old->hide();
        // Entries whose widget is already deleted have turned null; dropping them keeps the list
        // from growing with each sign-in and sign-out.
        m_takenDown.removeIf([](const QPointer<QWidget>& taken) { return taken.isNull(); });
        m_takenDown.append(old);
        old->deleteLater();
    }
    // A plain pointer, unlike the QPointer m_content, so it has to be cleared by hand when the old
    // content goes.
    m_sidebar = nullptr;
    if (signedOut) {
        // Queued after the old content's own deferred deletion, so the content, which was given a
        // reference to these tabs, goes first.
        if (m_tabs) m_tabs->deleteLater();
        m_tabs = nullptr;
        auto* view = new MacAccountSignedOutView(m_app.context().clock(), this);
        connect(view, &MacAccountSignedOutView::signedIn, &m_app, [app = &m_app] { app->setStoredSignedOut(false); });
        setCentralWidget(view);
    } else {
        setCentralWidget(makeSignedInContent());
    }
}

// The order follows the dependencies: the rail needs the tab state, the content needs both, and
// the kill and handoff controllers come from the content. That is why the rail's hooks are filled
// in last, after it has been handed over.
QWidget* MainWindow::makeSignedInContent()
{
    if (m_tabs) m_tabs->deleteLater();
    m_tabs = new MainWindowTabState(this);

    // The session rail: it loads the fleet's sessions, opens rows into the
    // window's selection and remembers every selection among the open tabs.
    m_sidebar = new FleetSidebar(m_app, *m_tabs);
    m_sidebar->setMinimumWidth(int(SessionRailRowMetrics::macMinimumRailWidth));
    connect(m_sidebar, &FleetSidebar::settingsRequested, this, &MainWindow::openSettings);

    // The sidebar beside the open tabs, with the window's overlays, alerts and sheets.
    auto* content = new MainWindowContent(m_app, *m_tabs, m_sidebar, this);
    m_content = content;
    SessionKillController* kill = content->controller<SessionKillController>();
    SessionHandoffController* handoff = content->controller<SessionHandoffController>();
    m_sidebar->onKill = [kill](const SessionAccessTarget& target) { kill->requestKill(target); };
    m_sidebar->onKillConfirmed = [kill](const SessionAccessTarget& target) { kill->killConfirmed(target); };
    m_sidebar->onHandoff = [handoff](const SessionHandoffSource& source, const CLIKind& target) {
        handoff->requestHandoff(source, target);
    };
    m_sidebar->handoffRunning = [handoff](const SessionHandoffSource& source) { return handoff->isRunning(source); };
    return content;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The launch work (interaction monitor, tmux poll, readiness, catalogue,
    // update check, settings prefetch, the profile's watch) needs nothing of
    // the first screen: while the start holds such work it begins once the
    // first rows are up.
    StartupWork::afterFirstScreen(this, [app = &m_app] { app->begin(); });
}

void MainWindow::whenFirstRowsShown(int capMs, std::function<void()> seen)
{
    if (!seen) return;
    auto* filter = new MainWindowFirstRowsFilter(this, std::move(seen));
    // The filter deletes itself after reporting, so no pointer to it is kept. It is also the
    // timer's context object: with a cap of 3000 ms and rows painted after 400 ms, the callback
    // runs on the next turn and the pending timeout is dropped with the filter.
    QTimer::singleShot(capMs, filter, [filter] { filter->finishSoon(); });
}

void MainWindow::openSettings()
{
    // Built once and then reused, also across sign-ins. The panes therefore get functions that
    // read m_content when called, not the content of the moment, and these give a null link router
    // while there is no content.
    if (!m_settings) {
        SettingsWindow::Services services;
        services.context = &m_app.context();
        services.makeClient = [app = &m_app] { return app->makeClient(); };
        services.backend = SettingsStoreFleetBackend::make();
        m_settings = new SettingsWindow(m_app.ops(), m_app.desktopUpdate(), &m_app.accountProfile(), std::move(services), this);
        // The computers list comes first on its tab, above what the built-in panes add.
        MachineViewsEntry::addComputersEntry(*m_settings, m_app);
        SkillsSettingsSheet::addPane(m_app, *m_settings);
        ConnectionDiagnosticsSheets::install(m_app, *m_settings);
        ChecksCleanupPanes::addPanes(m_app, *m_settings, [this] { return m_content ? m_content->linkRouter() : nullptr; });
        IntegrationsPanes::addPanes(m_app, *m_settings);
        DictationSettingsPane::addPane(m_app, *m_settings);
        SettingsWindowPanes::addBuiltIn(*m_settings, m_app, [this]() -> QWidget* {
            return new PagesSettingsView(m_content ? m_content->linkRouter() : nullptr);
        });
    }
    m_settings->reopen();
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void MainWindow::openLink(const QString& link)
{
    if (!SingleInstance::accepts(link)) return;
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid()) return;
    // A return link of the Google sign-in is used up here, before the settings and link host
    // routes can see it.
    if (GoogleSignIn::takeReturnLink(url, m_app.context().notifications())) return;
    if (SettingsV2DeepLink::route(link)) {
        AppContext& context = m_app.context();
        // Stored and also posted: an open Settings window can react to the notification, while one
        // that openSettings creates just after this can still pick up the stored URL.
        context.settingsLink().setPendingURL(url);
        context.notifications().post(SettingsV2DeepLink::notificationName(), url);
        openSettings();
        return;
    }
    bringToFront();
    // Without signed-in content the link goes no further than bringing the window to the front.
    if (m_content && m_content->linkHost()) m_content->linkHost()->openFromOutside(url);
}

void MainWindow::bringToFront()
{
    showNormal();
    raise();
    activateWindow();
}

} // namespace tolvane
