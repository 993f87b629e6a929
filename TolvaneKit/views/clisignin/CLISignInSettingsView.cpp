/*
 * Builds the "CLIs" page and keeps it in step with a list store that is made on the first show.
 * Store signals lead to small update methods: machines and the open target rebuild the row model
 * and then place the card, while the rest refresh the checked line, the loading line and the
 * errors. Clicks go the other way, from the row list through onPart() into the store or out as a
 * signal, and the page changes when the store reports back. Two repeating jobs, following a
 * refresh and ticking the clock, run while the page is shown and are cancelled when it hides.
 */
#include "TolvaneKit/views/clisignin/CLISignInSettingsView.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/ConsolePalette.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/stores/clisignin/CLISignInStore.h"
#include "TolvaneKit/views/clisignin/CLISignInCard.h"
#include "TolvaneKit/views/clisignin/CLISignInRowList.h"
#include "TolvaneKit/views/clisignin/CLISignInRowModel.h"
#include "TolvaneKit/views/clisignin/CLISignInText.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// The slot starts hidden and without margins, so an unused one adds nothing visible to the column;
// setSlotContent() shows it once it has content.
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

// The short form is the list form, where the list scrolls by itself and embeddedScroll has no
// effect.
CLISignInSettingsView::CLISignInSettingsView(Services services, std::optional<CLISignInTarget> open, QWidget* parent)
    : CLISignInSettingsView(std::move(services), std::move(open), Form::list, false, parent)
{
}

CLISignInSettingsView::CLISignInSettingsView(Services services, std::optional<CLISignInTarget> open, Form form, bool embeddedScroll,
                                             QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_initialOpen(std::move(open)), m_form(form)
{
    setObjectName(QStringLiteral("cli-list"));
    setAccessibleName(QStringLiteral("CLIs"));
    build(embeddedScroll);
}

// Creates the widgets once and in column order, without touching a store, since none exists yet.
// The update methods later change just their texts and visibility, apart from the error lines,
// which are made anew.
void CLISignInSettingsView::build(bool embeddedScroll)
{
    const bool embedded = m_form == Form::embedded;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The list form's list scrolls itself; the embedded form is one column
    // that scrolls only when asked to (else its host scrolls it).
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("cli-list-content"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 20);
    column->setSpacing(14);
    // QScrollArea::setWidget takes ownership of the content; on the other path the content gets
    // the view as its parent directly.
    if (embedded && embeddedScroll) {
        auto* scroller = new QScrollArea(this);
        scroller->setObjectName(QStringLiteral("cli-list-scroll"));
        scroller->setWidgetResizable(true);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidget(content);
        outer->addWidget(scroller);
    } else {
        content->setParent(this);
        outer->addWidget(content);
    }

    if (!embedded) {
        auto* title = clisignin::textLine(QStringLiteral("CLIs"), QStringLiteral("cli-list-title"), ConsolePalette::text, 1.3, QFont::DemiBold, content);
        column->addWidget(title);
    }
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
        // The button sits in a line that is hidden until the store has a check time, but the
        // handler does not depend on that.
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

    m_model = new CLISignInRowModel(this);
    // The two flags are opposites: embedded rows get panels and a list as tall as its items, the
    // list form gets plain rows and its own scrolling.
    m_rows = new CLISignInRowList(m_model, new CLISignInRowDelegate(m_services.brand, embedded), !embedded, content);
    connect(m_rows, &CLISignInRowList::partTriggered, this, &CLISignInSettingsView::onPart);
    // In the list form the rows take the spare height. Embedded, the list has a fixed height, so
    // the stretch at the column's end takes the spare height and keeps the content at the top.
    column->addWidget(m_rows, embedded ? 0 : 1);

    m_errorsBox = new QWidget(content);
    m_errorsBox->setObjectName(QStringLiteral("cli-list-errors"));
    m_errorsLayout = new QVBoxLayout(m_errorsBox);
    m_errorsLayout->setContentsMargins(0, 0, 0, 0);
    m_errorsLayout->setSpacing(8);
    column->addWidget(m_errorsBox);
    m_allSettingsSlot = settingsSlot(QStringLiteral("cli-list-all-settings-slot"), content);
    column->addWidget(m_allSettingsSlot);
    if (embedded) column->addStretch(1);

    // The loading line is not hidden here, so it is what shows until the store exists and has
    // machines.
    m_checked->hide();
    m_errorsBox->hide();
    // Embedded, the host decides the height, so just the width has a lower bound.
    setMinimumSize(560, embedded ? 0 : 420);
}

// A view can be destroyed without being hidden first, so both jobs are cancelled here as well as
// in hideEvent().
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

// Replaces whatever the slot holds and takes ownership of the new content: the old widget is
// hidden and deleted later. Passing null empties and hides the slot.
void CLISignInSettingsView::setSlotContent(Slot slot, QWidget* content)
{
    QWidget* box = slotBox(slot);
    while (QLayoutItem* item = box->layout()->takeAt(0)) {
        // Setting the same widget again must not delete it, so just its layout item is dropped and
        // it is added back below.
        if (QWidget* w = item->widget(); w && w != content) {
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands over the layout item, which is separate from the widget it wraps and has
        // to be deleted on its own.
        delete item;
    }
    box->setVisible(content != nullptr);
    if (!content) return;
    content->setParent(box);
    box->layout()->addWidget(content);
    content->show();
}

// Wires the signals first and then runs the update methods once by hand, so the page shows the
// store's starting state without waiting for a change. storeMade goes out last, when the page
// already matches the store.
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
    // Besides redrawing the spinner, a change of the refreshing flag starts or stops the follow
    // job.
    connect(m_store, &CLISignInListStore::refreshingChanged, this, [this] {
        updateChecked();
        followRefreshing();
    });
    connect(m_store, &CLISignInListStore::errorsChanged, this, &CLISignInSettingsView::updateErrors);
    rebuildMachines();
    updateChecked();
    updateLoading();
    updateErrors();
    Q_EMIT storeMade();
}

// The store is made on the first show and kept afterwards, so the open target and the machines
// survive hiding. A load is started on each show, and both jobs begin again because hideEvent()
// cancelled them.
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

// Cancels the current job before looking at the state, so at most one follow job is current. It
// then starts a new one if the store is refreshing and the page is visible; a refresh that begins
// while hidden is picked up by showEvent().
void CLISignInSettingsView::followRefreshing()
{
    if (m_follow) m_follow->cancel();
    m_follow.reset();
    if (!m_store || !m_store->refreshing() || !isVisible()) return;
    CLISignInListStore* store = m_store;
    m_follow = OwnedTask::start(this, QStringLiteral("cli sign-in follow refresh"),
                                [store](CancellationToken token) { return store->followRefresh(token); });
}

// Keeps the time-dependent texts fresh while the page is shown. A second call cancels the earlier
// loop first, so two show events do not leave two loops ticking.
void CLISignInSettingsView::startTicking()
{
    if (m_tick) m_tick->cancel();
    Clock* clock = m_services.list.clock;
    // The loop outlives this call, so it holds a guarded pointer that turns null when the view is
    // destroyed.
    QPointer<CLISignInSettingsView> self(this);
    m_tick = OwnedTask::start(this, QStringLiteral("cli sign-in last checked"), [clock, self](CancellationToken token) -> QCoro::Task<void> {
        while (!token.isCancelled()) {
            auto sleeping = clock->sleepFor(checkedLineTickMs, token);
            co_await std::move(sleeping);
            // The wait may end through cancellation or after the view is gone, so both are checked
            // before the view is touched.
            if (token.isCancelled() || !self) co_return;
            self->updateChecked();
            self->rebuildMachines(); // state lines count days from now
        }
    });
}

// The whole line, with its button, is hidden until there is a check time. Past that point the
// store must exist, since the time came from it, so m_store is used without another test.
void CLISignInSettingsView::updateChecked()
{
    const std::optional<QDateTime> at = m_store ? m_store->checkedAt() : std::nullopt;
    m_checked->setVisible(at.has_value());
    if (!at) return;
    const QString line = CLISignInRows::lastCheckedLine(*at, m_services.list.clock->now());
    m_checkedText->setText(line);
    m_checkedText->setAccessibleName(line);
    // The spinner covers both kinds of work, but the button is blocked by loading alone and stays
    // usable during a refresh.
    m_checkedSpinner->setVisible(m_store->loading() || m_store->refreshing());
    m_checkAgain->setEnabled(!m_store->loading());
}

void CLISignInSettingsView::updateLoading()
{
    // Shown while there is nothing to list: before the store exists, or during a load with no
    // machines yet. A reload with machines on screen leaves the rows alone.
    m_loading->setVisible(!m_store || (m_store->loading() && m_store->machines().isEmpty()));
}

// Rebuilds the box from scratch: the old lines and button go, then one line per error is added,
// named "cli-list-error-0", "cli-list-error-1" and so on. With no errors the box hides and no
// button is made.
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
    // The store is the connection's context, so the handler is dropped if the store goes before
    // the button.
    connect(retry, &QPushButton::clicked, store, [store] {
        OwnedTask::start(store, QStringLiteral("cli sign-in list load"), [store](CancellationToken token) { return store->load(token); });
    });
    m_errorsLayout->addWidget(retry, 0, Qt::AlignLeft);
}

// Runs after the card reports a sign-in and uses the same store call as the "Check again" button,
// not the plain load.
void CLISignInSettingsView::reloadAfterSignIn()
{
    if (!m_store) return;
    CLISignInListStore* store = m_store;
    OwnedTask::start(store, QStringLiteral("cli sign-in list reload"), [store](CancellationToken token) { return store->checkAgain(token); });
}

// Runs on store changes and on each tick. On a tick, items whose texts did not change cause no
// signal, as setItems() compares them, so this is cheap for the view.
void CLISignInSettingsView::rebuildMachines()
{
    if (!m_store) return;
    const std::optional<CLISignInTarget> open = m_store->open();
    CLISignInRowModel::UpdatePill updatePill;
    if (m_services.updatePill) updatePill = m_services.updatePill;
    m_model->setItems(CLISignInRowModel::items(m_store->machines(), open, m_services.list.clock->now(), updatePill));
    // Has to follow setItems(), because placeCard() asks the new model whether a card item exists.
    placeCard();
    updateLoading();
}

// Makes the card widget match the model and the store. With A open, a reload keeps A's card;
// opening B drops it and makes a new one; a target whose machine or row has vanished has no card
// item, so its card goes too.
void CLISignInSettingsView::placeCard()
{
    const std::optional<CLISignInTarget> open = m_store ? m_store->open() : std::nullopt;
    const bool shown = m_model->cardIndex().isValid();
    // The open card survives reloads (typed text and its own state stay); it
    // goes when another row opens, the card closes or its row is gone.
    if (m_card && (!shown || m_cardTarget != open)) {
        // The list lets go first, so it no longer filters the card's events or positions it. The
        // card remains a child of the viewport, which is why it is hidden and deleted explicitly.
        m_rows->setCard(nullptr);
        m_card->hide();
        m_card->deleteLater();
        m_card.clear();
        m_cardTarget.reset();
    }
    if (!shown || !open) return;
    if (!m_card) {
        CLISignInCard::Options options;
        options.autoStart = true;
        options.closable = true;
        options.opener = m_services.opener;
        options.clipboard = m_services.clipboard;
        options.clock = m_services.list.clock;
        // Created without a parent; setCard() below puts it into the list's viewport, which then
        // owns it.
        m_card = new CLISignInCard(m_store->card(*open), options);
        m_cardTarget = open;
        CLISignInListStore* store = m_store;
        // Closing goes through the store and not straight to the widget: openChanged then rebuilds
        // the items, and placeCard() removes the card.
        connect(m_card, &CLISignInCard::closeRequested, store, [store] { store->setOpen(std::nullopt); });
        connect(m_card, &CLISignInCard::signedIn, this, &CLISignInSettingsView::reloadAfterSignIn);
    }
    // Does nothing when the list already has this card; a new one is measured and placed at once.
    m_rows->setCard(m_card);
}

// Receives clicks and key presses from the list. Headers have no target and are dropped here, so
// the cases below can rely on one.
void CLISignInSettingsView::onPart(const QModelIndex& index, CLISignInRowDelegate::Part part, const QRect& where)
{
    const std::optional<CLISignInTarget> target = m_model->targetAt(index);
    if (!target || !m_store) return;
    CLISignInListStore* store = m_store;
    switch (part) {
    case CLISignInRowDelegate::Part::none: return;
    case CLISignInRowDelegate::Part::update: Q_EMIT updateRequested(*target); return;
    // Just the store is told; its openChanged signal brings the card into view through
    // rebuildMachines().
    case CLISignInRowDelegate::Part::action: store->setOpen(*target); return;
    case CLISignInRowDelegate::Part::menu: {
        // The menu is built anew for each click, since its entry is bound to one target, and an
        // earlier one still around is removed first.
        if (m_menu) m_menu->deleteLater();
        const QString id = target->machine + QLatin1Char('-') + target->cli;
        m_menu = new QMenu(this);
        m_menu->setObjectName(QStringLiteral("cli-row-menu-") + id);
        m_menu->setAccessibleName(QStringLiteral("More actions for ") + index.data(CLISignInRowModel::LabelRole).toString());
        m_menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* again = m_menu->addAction(QStringLiteral("Sign in again"));
        again->setObjectName(QStringLiteral("cli-row-menu-sign-in-again-") + id);
        // A copy for the handler, which runs after this method has returned and its local target
        // is gone.
        const CLISignInTarget chosen = *target;
        connect(again, &QAction::triggered, store, [store, chosen] { store->setOpen(chosen); });
        // popup() returns at once, and the menu deletes itself on closing. It opens at the
        // button's lower left corner: a 32 by 36 rectangle at (100, 200) gives (100, 235), as
        // QRect counts its bottom edge as the last row inside.
        m_menu->popup(where.bottomLeft());
        return;
    }
    }
}

} // namespace tolvane
