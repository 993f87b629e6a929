#include "TolvaneMac/settings/SettingsWindow.h"

#include "TolvaneKit/components/DesignQtPalette.h"
#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/components/WindowAccessibility.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/continuity/LiveContinuityStore.h"
#include "TolvaneKit/views/computer/ComputerKeepWarmSetting.h"
#include "TolvaneKit/views/continuity/ContinuityHistoryView.h"
#include "TolvaneKit/views/settings/HelperMessagesSetting.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/update/DesktopUpdateStore.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

SettingsWindow::SettingsWindow(FleetOps& ops, DesktopUpdateStore& desktopUpdate, QWidget* parent,
                               AccountProfileStore* profile, std::function<APIClient()> makeClient, Clock* clock,
                               std::function<QWidget*()> clisPage)
    : QWidget(parent, Qt::Window)
{
    WindowAccessibility::install(); // a window to screen readers, not a filler
    setObjectName(QStringLiteral("settings-window"));
    setWindowTitle(tr("Settings"));
    setAccessibleName(tr("Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    auto* intro = new QLabel(tr("Fleet"), this);
    QFont bold = intro->font();
    bold.setBold(true);
    intro->setFont(bold);
    layout->addWidget(intro);
    auto* supervisor = new QPushButton(tr("Fleet Supervisor…"), this);
    supervisor->setObjectName(QStringLiteral("settings-fleet-supervisor"));
    connect(supervisor, &QPushButton::clicked, this, [&ops] { ops.setShowSupervisor(true); });
    layout->addWidget(supervisor);
    auto* automatic = new QPushButton(tr("Check for Updates…"), this);
    automatic->setObjectName(QStringLiteral("settings-check-updates"));
    DesktopUpdateStore* update = &desktopUpdate;
    connect(automatic, &QPushButton::clicked, this, [this, update] {
        OwnedTask::start(this, QStringLiteral("update check"), [update](CancellationToken) { return update->checkNow(); });
    });
    layout->addWidget(automatic);
    if (clisPage) {
        auto* clis = new QPushButton(tr("CLIs…"), this);
        clis->setObjectName(QStringLiteral("settings-clis"));
        clis->setAccessibleName(tr("CLIs"));
        connect(clis, &QPushButton::clicked, this, [this, clisPage] {
            auto* sheet = new SheetWindow(clisPage(), this);
            sheet->setAttribute(Qt::WA_DeleteOnClose);
            if (auto* done = sheet->frame()->findChild<QPushButton*>(QStringLiteral("sheet-done")))
                connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
            sheet->present();
        });
        layout->addWidget(clis);
    }
    if (makeClient) {
        LiveContinuityStore::Parts parts;
        parts.makeClient = std::move(makeClient);
        parts.clock = clock;
        m_continuity = new LiveContinuityStore(std::move(parts), this);
        auto* history = new QPushButton(tr("Restore history"), this);
        history->setObjectName(QStringLiteral("settings-restore-history"));
        history->setAccessibleName(tr("Restore history"));
        connect(history, &QPushButton::clicked, this, &SettingsWindow::showRestoreHistory);
        layout->addWidget(history);
    }
    if (profile) {
        auto* chat = new QLabel(tr("Chat"), this);
        chat->setFont(bold);
        layout->addSpacing(8);
        layout->addWidget(chat);
        auto* helpers = new HelperMessagesSetting(profile, this);
        helpers->setMaximumWidth(420);
        layout->addWidget(helpers);
    }
    layout->addStretch(1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    DesignQtPalette::follow(this);
}

void SettingsWindow::setNotificationsPage(std::function<QWidget*()> page)
{
    auto* notifications = new QPushButton(tr("Notifications…"), this);
    notifications->setObjectName(QStringLiteral("settings-notifications"));
    notifications->setAccessibleName(tr("Notifications"));
    connect(notifications, &QPushButton::clicked, this, [this, page] {
        auto* sheet = new SheetWindow(page(), this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        if (auto* done = sheet->frame()->findChild<QPushButton*>(QStringLiteral("sheet-done")))
            connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
        sheet->present();
    });
    // After the fleet buttons, before the chat settings and the closing stretch.
    auto* box = static_cast<QVBoxLayout*>(layout());
    int at = box->count() - 1;
    for (int i = 0; i < box->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(box->itemAt(i)->widget()); label && label->text() == tr("Chat")) at = i - 1;
    box->insertWidget(at, notifications);
}

void SettingsWindow::setPagesPage(std::function<QWidget*()> page)
{
    auto* pages = new QPushButton(tr("Pages"), this);
    pages->setObjectName(QStringLiteral("settings-pages"));
    pages->setAccessibleName(tr("Pages"));
    connect(pages, &QPushButton::clicked, this, [this, page] {
        auto* frame = new QWidget;
        frame->setObjectName(QStringLiteral("settings-pages-sheet"));
        frame->resize(560, 600);
        frame->setMinimumSize(560, 600);
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(0, 0, 0, 12);
        column->addWidget(page(), 1);
        auto* done = new QPushButton(tr("Done"), frame);
        done->setObjectName(QStringLiteral("sheet-done"));
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(done);
        row->setContentsMargins(0, 0, 16, 0);
        column->addLayout(row);
        auto* sheet = new SheetWindow(frame, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
        sheet->present();
    });
    auto* box = static_cast<QVBoxLayout*>(layout());
    int at = box->count() - 1;
    for (int i = 0; i < box->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(box->itemAt(i)->widget()); label && label->text() == tr("Chat")) at = i - 1;
    box->insertWidget(at, pages);
}

QVBoxLayout* SettingsWindow::modelsSection()
{
    if (m_models) return m_models;
    auto* box = static_cast<QVBoxLayout*>(layout());
    int at = box->count() - 1;
    for (int i = 0; i < box->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(box->itemAt(i)->widget()); label && label->text() == tr("Chat")) at = i - 1;
    auto* section = new QWidget(this);
    section->setObjectName(QStringLiteral("settings-models"));
    section->setMaximumWidth(480);
    m_models = new QVBoxLayout(section);
    m_models->setContentsMargins(0, 8, 0, 0);
    auto* title = new QLabel(tr("Models"), section);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_models->addWidget(title);
    box->insertWidget(at, section);
    return m_models;
}

void SettingsWindow::addComputerSection(ComputerClient client)
{
    if (m_keepWarm) return;
    auto* box = static_cast<QVBoxLayout*>(layout());
    auto* heading = new QLabel(tr("Computer"), this);
    heading->setObjectName(QStringLiteral("settings-computer"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_keepWarm = new ComputerKeepWarmSetting(std::move(client), this);
    // Before the closing stretch.
    const int at = box->count() - 1;
    box->insertSpacing(at, 8);
    box->insertWidget(at + 1, heading);
    box->insertWidget(at + 2, m_keepWarm);
}

ContinuityHistoryView* SettingsWindow::restoreHistory() const
{
    return qobject_cast<ContinuityHistoryView*>(m_history.data());
}

void SettingsWindow::showRestoreHistory()
{
    if (!m_continuity) return;
    if (!m_history) {
        m_history = new ContinuityHistoryView(m_continuity, false, this);
        m_history->setWindowFlag(Qt::Window);
        m_history->resize(460, 560);
        DesignQtPalette::follow(m_history);
    }
    m_history->show();
    m_history->raise();
}

} // namespace tolvane
