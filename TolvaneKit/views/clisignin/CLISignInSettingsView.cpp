#include "TolvaneKit/views/clisignin/CLISignInSettingsView.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/components/cli/CLIBadgeView.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/clisignin/CLISignInStore.h"
#include "TolvaneKit/views/clisignin/CLISignInCard.h"
#include "TolvaneKit/views/clisignin/CLISignInPill.h"
#include "TolvaneKit/views/clisignin/CLISignInText.h"
#include "TolvaneKit/views/clisignin/CLISignInPillRow.h"

#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

QString settingsIdPart(const CLISignInTarget& target)
{
    return target.machine + QLatin1Char('-') + target.cli;
}

QWidget* settingsSlot(const QString& id, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(id);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    box->hide();
    return box;
}

} // namespace

CLISignInSettingsView::CLISignInSettingsView(Services services, std::optional<CLISignInTarget> open, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_initialOpen(std::move(open))
{
    setObjectName(QStringLiteral("cli-list"));
    setAccessibleName(QStringLiteral("CLIs"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("cli-list-scroll"));
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroller);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 20);
    column->setSpacing(14);

    auto* title = clisignin::textLine(QStringLiteral("CLIs"), QStringLiteral("cli-list-title"), ConsolePalette::text, 1.3, QFont::DemiBold, content);
    column->addWidget(title);
    m_addManageSlot = settingsSlot(QStringLiteral("cli-list-add-manage-slot"), content);
    column->addWidget(m_addManageSlot);
    m_updatesSlot = settingsSlot(QStringLiteral("cli-list-updates-slot"), content);
    column->addWidget(m_updatesSlot);

    m_checked = new QWidget(content);
    m_checked->setObjectName(QStringLiteral("cli-list-checked"));
    auto* checked = new QHBoxLayout(m_checked);
    checked->setContentsMargins(0, 0, 0, 0);
    checked->setSpacing(8);
    m_checkedText = clisignin::textLine(QString(), QStringLiteral("cli-list-last-checked"), ConsolePalette::muted, 0.9, QFont::Light, m_checked);
    m_checkedText->setWordWrap(false);
    checked->addWidget(m_checkedText);
    m_checkedSpinner = new ActivitySpinner(m_checked, 12);
    m_checkedSpinner->setObjectName(QStringLiteral("cli-list-checked-spinner"));
    checked->addWidget(m_checkedSpinner);
    checked->addStretch(1);
    m_checkAgain = new QPushButton(QStringLiteral("Check again"), m_checked);
    m_checkAgain->setObjectName(QStringLiteral("cli-list-check-again"));
    m_checkAgain->setAccessibleName(QStringLiteral("Check again"));
    m_checkAgain->setFlat(true);
    connect(m_checkAgain, &QPushButton::clicked, this, [this] {
        if (!m_store) return;
        CLISignInListStore* store = m_store;
        OwnedTask::start(store, QStringLiteral("cli sign-in check again"), [store](CancellationToken token) { return store->checkAgain(token); });
    });
    checked->addWidget(m_checkAgain);
    column->addWidget(m_checked);

    m_loading = new QWidget(content);
    m_loading->setObjectName(QStringLiteral("cli-list-loading"));
    auto* loading = new QHBoxLayout(m_loading);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(8);
    loading->addWidget(new ActivitySpinner(m_loading, 12));
    loading->addWidget(clisignin::textLine(QStringLiteral("Loading…"), QStringLiteral("cli-list-loading-text"), ConsolePalette::muted, 0.9, QFont::Light, m_loading), 1);
    column->addWidget(m_loading);

    m_machinesBox = new QWidget(content);
    m_machinesBox->setObjectName(QStringLiteral("cli-list-machines"));
    m_machinesLayout = new QVBoxLayout(m_machinesBox);
    m_machinesLayout->setContentsMargins(0, 0, 0, 0);
    m_machinesLayout->setSpacing(14);
    column->addWidget(m_machinesBox);

    m_errorsBox = new QWidget(content);
    m_errorsBox->setObjectName(QStringLiteral("cli-list-errors"));
    m_errorsLayout = new QVBoxLayout(m_errorsBox);
    m_errorsLayout->setContentsMargins(0, 0, 0, 0);
    m_errorsLayout->setSpacing(8);
    column->addWidget(m_errorsBox);
    m_allSettingsSlot = settingsSlot(QStringLiteral("cli-list-all-settings-slot"), content);
    column->addWidget(m_allSettingsSlot);
    column->addStretch(1);
    scroller->setWidget(content);

    m_checked->hide();
    m_errorsBox->hide();
    setMinimumSize(560, 420);
}

CLISignInSettingsView::~CLISignInSettingsView()
{
    if (m_follow) m_follow->cancel();
    if (m_tick) m_tick->cancel();
}

QWidget* CLISignInSettingsView::slotBox(Slot slot) const
{
    switch (slot) {
    case Slot::addManage: return m_addManageSlot;
    case Slot::updates: return m_updatesSlot;
    case Slot::allSettings: return m_allSettingsSlot;
    }
    return nullptr;
}

void CLISignInSettingsView::setSlotContent(Slot slot, QWidget* content)
{
    QWidget* box = slotBox(slot);
    while (QLayoutItem* item = box->layout()->takeAt(0)) {
        if (QWidget* w = item->widget(); w && w != content) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    box->setVisible(content != nullptr);
    if (!content) return;
    content->setParent(box);
    box->layout()->addWidget(content);
    content->show();
}

void CLISignInSettingsView::makeStore()
{
    m_store = new CLISignInListStore(m_services.list, m_initialOpen, this);
    connect(m_store, &CLISignInListStore::machinesChanged, this, &CLISignInSettingsView::rebuildMachines);
    connect(m_store, &CLISignInListStore::openChanged, this, &CLISignInSettingsView::rebuildMachines);
    connect(m_store, &CLISignInListStore::checkedAtChanged, this, &CLISignInSettingsView::updateChecked);
    connect(m_store, &CLISignInListStore::loadingChanged, this, [this] {
        updateChecked();
        updateLoading();
    });
    connect(m_store, &CLISignInListStore::refreshingChanged, this, [this] {
        updateChecked();
        followRefreshing();
    });
    connect(m_store, &CLISignInListStore::errorsChanged, this, &CLISignInSettingsView::updateErrors);
    rebuildMachines();
    updateChecked();
    updateLoading();
    updateErrors();
}

void CLISignInSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_store) makeStore();
    CLISignInListStore* store = m_store;
    OwnedTask::start(store, QStringLiteral("cli sign-in list load"), [store](CancellationToken token) { return store->load(token); });
    followRefreshing();
    startTicking();
}

void CLISignInSettingsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_follow) m_follow->cancel();
    m_follow.reset();
    if (m_tick) m_tick->cancel();
    m_tick.reset();
}

void CLISignInSettingsView::followRefreshing()
{
    if (m_follow) m_follow->cancel();
    m_follow.reset();
    if (!m_store || !m_store->refreshing() || !isVisible()) return;
    CLISignInListStore* store = m_store;
    m_follow = OwnedTask::start(this, QStringLiteral("cli sign-in follow refresh"),
                                [store](CancellationToken token) { return store->followRefresh(token); });
}

void CLISignInSettingsView::startTicking()
{
    if (m_tick) m_tick->cancel();
    Clock* clock = m_services.list.clock;
    QPointer<CLISignInSettingsView> self(this);
    m_tick = OwnedTask::start(this, QStringLiteral("cli sign-in last checked"), [clock, self](CancellationToken token) -> QCoro::Task<void> {
        while (!token.isCancelled()) {
            auto sleeping = clock->sleepFor(checkedLineTickMs, token);
            co_await std::move(sleeping);
            if (token.isCancelled() || !self) co_return;
            self->updateChecked();
        }
    });
}

void CLISignInSettingsView::updateChecked()
{
    const std::optional<QDateTime> at = m_store ? m_store->checkedAt() : std::nullopt;
    m_checked->setVisible(at.has_value());
    if (!at) return;
    const QString line = CLISignInRows::lastCheckedLine(*at, m_services.list.clock->now());
    m_checkedText->setText(line);
    m_checkedText->setAccessibleName(line);
    m_checkedSpinner->setVisible(m_store->loading() || m_store->refreshing());
    m_checkAgain->setEnabled(!m_store->loading());
}

void CLISignInSettingsView::updateLoading()
{
    m_loading->setVisible(!m_store || (m_store->loading() && m_store->machines().isEmpty()));
}

void CLISignInSettingsView::updateErrors()
{
    while (QLayoutItem* item = m_errorsLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide(); // gone at once, deleted when the event loop comes back
            w->deleteLater();
        }
        delete item;
    }
    const QStringList errors = m_store ? m_store->errors() : QStringList();
    m_errorsBox->setVisible(!errors.isEmpty());
    int index = 0;
    for (const QString& error : errors)
        m_errorsLayout->addWidget(clisignin::textLine(QStringLiteral("⚠ ") + error, QStringLiteral("cli-list-error-%1").arg(index++),
                                               ConsolePalette::danger, 0.85, QFont::Light, m_errorsBox));
    if (errors.isEmpty()) return;
    auto* retry = new QPushButton(QStringLiteral("Try again"), m_errorsBox);
    retry->setObjectName(QStringLiteral("cli-list-try-again"));
    retry->setAccessibleName(QStringLiteral("Try again"));
    CLISignInListStore* store = m_store;
    connect(retry, &QPushButton::clicked, store, [store] {
        OwnedTask::start(store, QStringLiteral("cli sign-in list load"), [store](CancellationToken token) { return store->load(token); });
    });
    m_errorsLayout->addWidget(retry, 0, Qt::AlignLeft);
}

void CLISignInSettingsView::reloadAfterSignIn()
{
    if (!m_store) return;
    CLISignInListStore* store = m_store;
    OwnedTask::start(store, QStringLiteral("cli sign-in list reload"), [store](CancellationToken token) { return store->checkAgain(token); });
}

void CLISignInSettingsView::rebuildMachines()
{
    if (!m_store) return;
    const std::optional<CLISignInTarget> open = m_store->open();
    // The open card survives a rebuild (typed text and its own state stay).
    if (m_card && m_cardTarget != open) {
        m_card->hide();
        m_card->deleteLater();
        m_card.clear();
        m_cardTarget.reset();
    }
    if (m_card) m_card->setParent(nullptr);
    while (QLayoutItem* item = m_machinesLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide(); // gone at once, deleted when the event loop comes back
            w->deleteLater();
        }
        delete item;
    }
    bool cardPlaced = false;
    for (const CLISignInMachine& machine : m_store->machines()) {
        auto* section = new QWidget(m_machinesBox);
        section->setObjectName(QStringLiteral("cli-machine-") + machine.machineName);
        auto* column = new QVBoxLayout(section);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        column->addWidget(clisignin::textLine(machine.label, QStringLiteral("cli-machine-name-") + machine.machineName, ConsolePalette::text, 1.05,
                                       QFont::DemiBold, section));
        std::optional<QString> text = machine.note;
        if (!text && machine.rows.isEmpty()) text = QStringLiteral("No CLI here has a sign-in Tolvane can run.");
        if (text)
            column->addWidget(clisignin::textLine(*text, QStringLiteral("cli-machine-note-") + machine.machineName, ConsolePalette::muted, 0.9,
                                           QFont::Light, section));
        for (const CLISignInRow& row : machine.rows) {
            column->addWidget(rowView(row, section));
            if (open && row.target == *open) {
                if (!m_card) {
                    CLISignInCard::Options options;
                    options.autoStart = true;
                    options.closable = true;
                    options.opener = m_services.opener;
                    options.clipboard = m_services.clipboard;
                    options.clock = m_services.list.clock;
                    m_card = new CLISignInCard(m_store->card(row.target), options);
                    m_cardTarget = row.target;
                    CLISignInListStore* store = m_store;
                    connect(m_card, &CLISignInCard::closeRequested, store, [store] { store->setOpen(std::nullopt); });
                    connect(m_card, &CLISignInCard::signedIn, this, &CLISignInSettingsView::reloadAfterSignIn);
                }
                m_card->setParent(section);
                column->addWidget(m_card);
                m_card->show();
                cardPlaced = true;
            }
        }
        if (machine.disconnected) {
            auto* dim = new QGraphicsOpacityEffect(section);
            dim->setOpacity(0.65);
            section->setGraphicsEffect(dim);
        }
        m_machinesLayout->addWidget(section);
    }
    if (m_card && !cardPlaced) {
        // The open target has no row any more: its card goes.
        m_card->hide();
        m_card->deleteLater();
        m_card.clear();
        m_cardTarget.reset();
    }
    updateLoading();
}

QWidget* CLISignInSettingsView::rowView(const CLISignInRow& row, QWidget* parent)
{
    const QString id = settingsIdPart(row.target);
    const QDateTime now = m_services.list.clock->now();
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("cli-row-item-") + id);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(10);
    const CLIKind kind(row.target.cli);
    auto* badge = new CLIBadgeView(kind, 28, m_services.brand ? m_services.brand(kind) : QColor(Qt::gray), {}, box);
    line->addWidget(badge);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    labels->addWidget(clisignin::textLine(row.label, QStringLiteral("cli-row-label-") + id, ConsolePalette::text, 1.0, QFont::Normal, box));
    if (row.version)
        labels->addWidget(clisignin::textLine(QStringLiteral("Version ") + *row.version, QStringLiteral("cli-row-version-") + id,
                                       ConsolePalette::muted, 0.85, QFont::Light, box));
    const bool rejected = row.signInRejected || (row.auth && row.auth->state == QStringLiteral("sign_in_rejected"));
    const DynamicColor stateColor = rejected ? ConsolePalette::danger : row.signedIn() ? clisignin::kSignedInGreen : ConsolePalette::muted;
    labels->addWidget(clisignin::textLine(row.stateLine(now), QStringLiteral("cli-row-state-") + id, stateColor, 0.85, QFont::Light, box));
    line->addLayout(labels, 1);
    line->addSpacing(8);

    auto* pills = new QWidget(box);
    auto* pillRow = new CLISignInPillRow(pills);
    const CLISignInRowAction action = row.action(now);
    const bool isOpen = m_store->open() == row.target;
    CLISignInListStore* store = m_store;
    const CLISignInTarget target = row.target;
    if (m_services.updatePill)
        if (QWidget* update = m_services.updatePill(row, pills)) pillRow->addWidget(update);
    if (!isOpen && action != CLISignInRowAction::none) {
        auto* signIn = new CLISignInPill(*titleOf(action), true, false, QStringLiteral("cli-row-") + id, pills);
        connect(signIn, &QPushButton::clicked, store, [store, target] { store->setOpen(target); });
        pillRow->addWidget(signIn);
    }
    if (action != CLISignInRowAction::signInAgain) {
        auto* more = new QToolButton(pills);
        more->setObjectName(QStringLiteral("cli-row-menu-") + id);
        more->setAccessibleName(QStringLiteral("More actions for ") + row.label);
        more->setText(QStringLiteral("…"));
        more->setFixedSize(32, 36);
        more->setPopupMode(QToolButton::InstantPopup);
        more->setAutoRaise(true);
        auto* menu = new QMenu(more);
        QAction* again = menu->addAction(QStringLiteral("Sign in again"));
        again->setObjectName(QStringLiteral("cli-row-menu-sign-in-again-") + id);
        connect(again, &QAction::triggered, store, [store, target] { store->setOpen(target); });
        more->setMenu(menu);
        pillRow->addWidget(more);
    }
    line->addWidget(pills);
    return box;
}

} // namespace tolvane
