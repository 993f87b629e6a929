#include "TolvaneMac/app/MainWindow.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/AppVersionIdentity.h"
#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/organizer/RailFilterRules.h"
#include "TolvaneKit/models/organizer/SessionOrganizer.h"
#include "TolvaneKit/models/rail/SessionRailRowMetrics.h"
#include "TolvaneKit/stores/organizer/RailFilterSettings.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneKit/views/rail/RailAccountFooter.h"
#include "TolvaneKit/views/rail/RailSearchPanel.h"
#include "TolvaneKit/views/rail/SessionDrawerHeader.h"
#include "TolvaneMac/rail/controls/RailSidebarControls.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/app/TolvaneMacApp.h"
#include "TolvaneMac/rail/RailStandInList.h"
#include "TolvaneMac/settings/SettingsWindow.h"
#include "TolvaneMac/signin/MacAccountSignedOutView.h"
#include "TolvaneMac/tray/MenuBarContent.h"
#include "TolvaneMac/update/DesktopUpdateStore.h"
#include "TolvaneMac/window/MacMainWindowMarker.h"
#include "TolvaneMac/window/MainWindowContent.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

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

    buildMenus();
    SystemTray& tray = *m_app.context().platform().tray;
    connect(&tray, &SystemTray::activated, this, &MainWindow::bringToFront);
    tray.show(QStringLiteral("Tolvane"));

    connect(&m_app, &TolvaneMacApp::signedOutChanged, this, &MainWindow::showContent);
    showContent();
}

MainWindow::~MainWindow()
{
    // The tray may outlive the window: it must not keep a menu that goes away with it.
    m_app.context().platform().tray->setMenu(nullptr);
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
    const auto item = [fleet, ops](const QString& title, FleetOps::Flag flag) {
        QAction* action = fleet->addAction(title);
        QObject::connect(action, &QAction::triggered, ops, [ops, flag] { ops->set(flag, true); });
    };
    item(QStringLiteral("New session…"), FleetOps::Flag::newSession);
    item(QStringLiteral("Machine icons & names…"), FleetOps::Flag::machineDisplay);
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
    tray.setMenu(signedOut ? m_signedOutMenu.get() : m_menuBarContent->menu());
    if (m_shownSignedOut == signedOut) return;
    m_shownSignedOut = signedOut;
    if (QWidget* old = takeCentralWidget()) old->deleteLater();
    if (signedOut) {
        auto* view = new MacAccountSignedOutView(m_app.context().clock(), this);
        connect(view, &MacAccountSignedOutView::signedIn, &m_app, [app = &m_app] { app->setStoredSignedOut(false); });
        setCentralWidget(view);
    } else {
        setCentralWidget(makeSignedInContent());
    }
}

QWidget* MainWindow::makeSignedInContent()
{
    auto* sidebar = new QWidget();
    sidebar->setObjectName(QStringLiteral("fleet-sidebar"));
    sidebar->setMinimumWidth(int(SessionRailRowMetrics::macMinimumRailWidth));
    // Brand line and search panel above the session list, the account footer below.
    auto* sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->setSpacing(0);
    auto* controls = new RailSidebarControls(m_app.context(), &m_app.accountProfile(), sidebar);
    controls->setObjectName(QStringLiteral("rail-sidebar-controls"));
    sidebarLayout->addWidget(controls->brand());
    sidebarLayout->addWidget(controls->searchPanel());
    auto* rail = new RailStandInList(m_app.context(), sidebar);
    sidebarLayout->addWidget(rail, 1);
    sidebarLayout->addWidget(controls->footer());
    connect(controls, &RailSidebarControls::settingsRequested, this, &MainWindow::openSettings);
    connect(controls, &RailSidebarControls::signOutRequested, this, [] { FleetAPI::signOut(); });

    // The search text, the filter and the workers flag narrow the list; the
    // Filters dialog counts the rows the list last loaded.
    RailFilterSettings* railFilter = &m_app.context().railFilter();
    const auto applyFilter = [rail, railFilter] {
        SessionOrganizerFilter filter =
            RailFilterRules::effectiveFilter(railFilter->filter(), railFilter->includeWorkersAndAutomation());
        filter.query = railFilter->search();
        rail->setFilter(filter);
    };
    connect(railFilter, &RailFilterSettings::searchChanged, rail, applyFilter);
    connect(railFilter, &RailFilterSettings::filterChanged, rail, applyFilter);
    connect(railFilter, &RailFilterSettings::includeWorkersAndAutomationChanged, rail, applyFilter);
    applyFilter();
    connect(rail, &RailStandInList::loaded, controls,
            [rail, controls] { controls->setRows(SessionOrganizer::organize(rail->sessions(), rail->entries())); });
    rail->startLoad();

    auto* content = new MainWindowContent(m_app, sidebar, this);
    m_content = content;
    MachineRegistryStore* machines = &m_app.context().machines();
    OwnedTask::start(content, QStringLiteral("machine list load"),
                     [machines](CancellationToken token) { return machines->refresh(token); });
    return content;
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    m_app.begin();
}

void MainWindow::openSettings()
{
    if (!m_settings) m_settings = new SettingsWindow(m_app.ops(), m_app.desktopUpdate(), this);
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void MainWindow::bringToFront()
{
    showNormal();
    raise();
    activateWindow();
}

} // namespace tolvane
