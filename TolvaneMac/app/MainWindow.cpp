#include "TolvaneMac/app/MainWindow.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/components/AppVersionIdentity.h"
#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("main-window"));
    setWindowTitle(windowTitleText());
    resize(kDefaultWidth, kDefaultHeight);

    auto* splitter = new QSplitter(this);
    auto* sidebar = new QWidget(splitter);
    sidebar->setObjectName(QStringLiteral("fleet-sidebar"));
    sidebar->setMinimumWidth(240);

    auto* detail = new QWidget(splitter);
    detail->setObjectName(QStringLiteral("session-detail"));
    auto* layout = new QVBoxLayout(detail);
    m_emptyDetail = new QLabel(tr("No session selected"), detail);
    m_emptyDetail->setObjectName(QStringLiteral("no-session-selected"));
    m_emptyDetail->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_emptyDetail);

    splitter->addWidget(sidebar);
    splitter->addWidget(detail);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    DesignQtPalette::follow(this);
    DesignQtPalette::followEveryWindow(); // sheets, popups and message boxes too

    SystemTray& tray = *m_context.platform().tray;
    connect(&tray, &SystemTray::activated, this, &MainWindow::bringToFront);
    tray.show(windowTitleText());

    MachineRegistryStore* machines = &m_context.machines();
    OwnedTask::start(this, QStringLiteral("machine list load"),
                     [machines](CancellationToken token) { return machines->refresh(token); });
}

void MainWindow::bringToFront()
{
    showNormal();
    raise();
    activateWindow();
}

QString MainWindow::windowTitleText()
{
    return AppVersionIdentity::mainWindowTitle();
}

} // namespace tolvane
