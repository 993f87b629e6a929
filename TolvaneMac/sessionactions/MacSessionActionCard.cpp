/*
 * Shows one session's actions as a filterable list with inline prompts and carries out the picked
 * one. sections() works the items out afresh from the performer, m_availability, m_context and
 * m_step; rebuildList() makes a new list widget when the level changes, while refresh() updates
 * the existing one and ends in updateConfirmations(), which sets prompts and heights. A pick goes
 * through choose(), which changes the card's own state, calls the host, or hands a copy of the
 * performer to delayed(). Store changes come back through refresh(). The card never hides itself:
 * close() only tells the host.
 */
#include "TolvaneMac/sessionactions/MacSessionActionCard.h"

#include "TolvaneKit/components/DesignFont.h"
#include "TolvaneKit/components/InlineConfirmButton.h"
#include "TolvaneKit/components/PopupPlacement.h"
#include "TolvaneKit/components/SheetCloseButton.h"
#include "TolvaneKit/components/filterable/FilterableListContainer.h"
#include "TolvaneKit/components/filterable/FilterableRowsView.h"
#include "TolvaneKit/components/rail/RestartProgressBar.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/models/TolvaneIconMap.h"
#include "TolvaneKit/stores/continuity/ContinuityStore.h"
#include "TolvaneKit/views/continuity/ContinuityUpdateMenu.h"
#include "TolvaneKit/views/continuity/SessionRestartBusyConfirm.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

using CardList = FilterableListContainer<MacSessionActionCardRow>;

// Builds the look of one row. In the header form the title is split in two, the second part
// becoming the subtitle. "Copied!" replaces only the visible title, since the accessible label is
// set from the item's own title further down.
FilterableRowContent cardRowContent(const SessionActionItem& item, bool headerForm, bool copied)
{
    FilterableRowContent c;
    QString main = item.title();
    QString second;
    if (headerForm) {
        const auto [before, after] = SessionHeaderMenu::split(item.title());
        main = before;
        second = after.value_or(QString());
    }
    const bool copyRow = item.id().kind() == SessionActionID::Case::copyID;
    if (copied && copyRow) main = SessionActionFeedback::copiedTitle;
    if (!item.children.isEmpty()) {
        // The current type names itself in the header form; otherwise a chevron.
        const SessionActionItem* current = nullptr;
        // The first disabled child is taken as the current choice. A changeType row in the header
        // form then shows its title after a dot in place of the chevron.
        for (const SessionActionItem& child : item.children)
            if (child.isDisabled && !current) current = &child;
        if (headerForm && item.id().kind() == SessionActionID::Case::changeType && current)
            main += QStringLiteral("  ·  ") + current->title();
        else
            main += QStringLiteral("  ›");
    }
    c.title = main;
    c.subtitle = second;
    c.footnote = item.detailLine().value_or(QString());
    c.symbol = item.systemImage();
    c.showsCheckmark = (copied && copyRow) || item.showsCheck();
    // Paused takes precedence over On and Off, but only for an item that has an on/off state at
    // all; without one no accessible value is set.
    if (item.isOn && item.isPaused) c.accessibleValue = QStringLiteral("Paused");
    else if (item.isOn) c.accessibleValue = *item.isOn ? QStringLiteral("On") : QStringLiteral("Off");
    c.titleTone = item.role == SessionActionItem::Role::destructive ? FilterableRowContent::Tone::destructive
                                                                   : FilterableRowContent::Tone::primary;
    c.titleWraps = false;
    c.subtitleMaxLines = 1;
    c.opacity = item.isDisabled ? 0.45 : 1.0;
    c.minHeight = MacSessionActionCardRules::rowHeight;
    c.horizontalPadding = 12;
    c.verticalPadding = 4;
    c.spacing = 10;
    c.iconFrameWidth = 18;
    c.accessibleLabel = item.title();
    return c;
}

} // namespace

// The later initialisers read m_options, not the parameter, which has been moved from by then.
// This relies on m_options being declared before them in the class.
MacSessionActionCard::MacSessionActionCard(Options options, QWidget* parent)
    : QFrame(parent)
    , m_options(std::move(options))
    , m_availability(m_options.availability)
    , m_confirmingKill(m_options.startConfirmingKill)
    , m_context(m_options.headerContext)
{
    setObjectName(QStringLiteral("session-action-sheet"));
    setAccessibleName(m_options.title);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(MacSessionActionCardRules::width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(44);
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(0, 0, 6, 0);
    h->setSpacing(4);
    auto* back = new QPushButton(QStringLiteral("‹"), header);
    back->setObjectName(QStringLiteral("session-action-back"));
    back->setAccessibleName(QStringLiteral("Back"));
    back->setFlat(true);
    back->setFixedSize(32, 32);
    connect(back, &QPushButton::clicked, this, &MacSessionActionCard::goBack);
    m_back = back;
    h->addWidget(back);
    m_title = new QLabel(header);
    m_title->setObjectName(QStringLiteral("session-action-title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(DesignFont::headline());
    m_title->setIndent(12);
    // The label is set to plain text, but a tooltip has no such setting and Qt renders text that
    // looks like markup, so the title is escaped.
    m_title->setToolTip(m_options.title.toHtmlEscaped());
    m_title->setMinimumWidth(0);
    // Ignoring the size hint lets a long title be cut to the space left, so it can't push the
    // close button out of the fixed width.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    h->addWidget(m_title, 1);
    h->addSpacing(8);
    auto* closeButton = new SheetCloseButton(SheetCloseButton::Look::plain, QStringLiteral("Close menu"), header);
    closeButton->setObjectName(QStringLiteral("session-action-close"));
    closeButton->setFixedSize(32, 32);
    connect(closeButton, &QAbstractButton::clicked, this, &MacSessionActionCard::close);
    h->addWidget(closeButton);
    layout->addWidget(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);

    m_listBox = new QVBoxLayout;
    m_listBox->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_listBox);

    // The inline confirmations, under the list.
    m_killConfirm = new QWidget(this);
    m_killConfirm->setObjectName(QStringLiteral("session-action-kill-confirmation"));
    auto* k = new QVBoxLayout(m_killConfirm);
    k->setContentsMargins(12, 0, 12, 6);
    k->setSpacing(6);
    auto* question = new QLabel(QStringLiteral("Kill this session? Its conversation stays saved and can be resumed."), m_killConfirm);
    question->setWordWrap(true);
    question->setFont(DesignFont::callout());
    k->addWidget(question);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* kill = new InlineConfirmButton(InlineConfirmButton::Kind::destructive, QStringLiteral("Kill"), m_killConfirm);
    kill->setObjectName(QStringLiteral("session-action-kill-confirm"));
    auto* cancel = new InlineConfirmButton(InlineConfirmButton::Kind::neutral, QStringLiteral("Cancel"), m_killConfirm);
    cancel->setObjectName(QStringLiteral("session-action-kill-cancel"));
    buttons->addWidget(kill);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    k->addLayout(buttons);
    layout->addWidget(m_killConfirm);
    // The kill runs from the performer copy that delayed() takes, so its wait does not depend on
    // the card staying open.
    connect(kill, &QAbstractButton::clicked, this, [this] {
        if (m_options.closesOnChoose) close();
        delayed([](const MacSessionActionPerformer& p) { p.killConfirmed(); });
    });
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        m_confirmingKill = false;
        refresh();
    });

    m_busy = new SessionRestartBusyConfirm(this);
    layout->addWidget(m_busy);
    connect(m_busy, &SessionRestartBusyConfirm::restartAnyway, this, [this] {
        // The pending restart and the performer are copied before close(): once the host hides the
        // card, hideEvent() cancels the busy restart, and there would be no update left to force.
        const std::optional<SessionRestartBusy> busy = pendingBusy();
        const MacSessionActionPerformer performer = m_options.performer;
        if (m_options.closesOnChoose) close();
        if (busy) performer.forceRestart(busy->update);
    });
    connect(m_busy, &SessionRestartBusyConfirm::cancelled, this, [this] { m_options.performer.cancelBusyRestart(); });

    auto* progress = new RestartProgressBar(this);
    m_progress = progress;
    layout->addWidget(progress);

    if (ContinuityStore* store = m_options.performer.continuity) {
        // m_busyKnown holds the last known state, so m_showedBusy is set only when a prompt newly
        // appears, not on each store change while it stays. The refresh runs in either case
        // because the update items and their header may have changed too.
        connect(store, &ContinuityStore::changed, this, [this] {
            const bool busy = pendingBusy().has_value();
            if (busy && !m_busyKnown) m_showedBusy = true;
            m_busyKnown = busy;
            refresh();
        });
    }
    rebuildList();
}

// hideEvent() clears m_showedBusy once it has cancelled, so this acts for a card destroyed while
// still visible: by the time the QWidget destructor runs, the hideEvent() override can no longer
// be reached.
MacSessionActionCard::~MacSessionActionCard()
{
    // A busy prompt offered and left unanswered goes with the card.
    if (m_showedBusy) m_options.performer.cancelBusyRestart();
}

// Empty inside a sub-list, so the prompt is hidden there and returns with the root list if the
// restart is still pending. Machine, CLI and session ID together form the lookup key.
std::optional<SessionRestartBusy> MacSessionActionCard::pendingBusy() const
{
    if (m_step || !m_options.performer.continuity) return std::nullopt;
    const FleetSearchSession& s = m_options.performer.row.session;
    return m_options.performer.continuity->busyRestart(s.machine.rawValue, s.cli.rawValue, s.sessionID);
}

// Gives a title only at the root, and only while the store's state for this session is
// updatePending. sections(), listHeight() and the list's filter all ask for it anew, so the title
// goes as soon as that state does.
std::optional<QString> MacSessionActionCard::updateHeader() const
{
    if (m_step || !m_options.performer.continuity) return std::nullopt;
    const FleetSearchSession& s = m_options.performer.row.session;
    const ContinuityRow entry = m_options.performer.continuity->state(s.machine.rawValue, s.cli.rawValue, s.sessionID);
    if (!entry || entry->state.kind != ContinuitySessionState::Kind::updatePending) return std::nullopt;
    const std::optional<ContinuityUpdateMenu::Section> section = ContinuityUpdateMenu::make(entry.copy());
    if (!section) return std::nullopt;
    return section->header;
}

// A sub-list is a single section of the step's children, taken from the copy stored in m_step. The
// root is computed on each call, which is why changing m_availability or m_context needs nothing
// more than a refresh().
QList<QList<SessionActionItem>> MacSessionActionCard::sections() const
{
    if (m_step) return {m_step->children};
    return MacSessionActionCardRules::sections(m_options.performer.items(m_availability), m_context, updateHeader());
}

// Empty while there is no list, since a dynamic_cast of a null pointer gives null.
QList<SessionActionItem> MacSessionActionCard::shownItems() const
{
    QList<SessionActionItem> out;
    if (auto* list = dynamic_cast<CardList*>(m_list))
        for (const MacSessionActionCardRow& row : list->flatItems()) out.append(row.item);
    return out;
}

// Works from the unfiltered sections, so typing in the filter doesn't change the result. The open
// prompts are passed to the rules as well; updateConfirmations() then takes the space of the
// visible ones off the list.
int MacSessionActionCard::listHeight() const
{
    const bool root = !m_step;
    const QList<QList<SessionActionItem>> all = sections();
    QList<SessionActionItem> flat;
    for (const auto& s : all) flat += s;
    // The first section counts as titled only if it starts with an update item and the store still
    // gives a header for it.
    const bool titled = !all.isEmpty() && !all.first().isEmpty() &&
                        MacSessionActionCardRules::isUpdateItem(all.first().first().id()) && updateHeader().has_value();
    return MacSessionActionCardRules::height(all, m_confirmingKill && root,
                                             pendingBusy().has_value() && MacSessionActionCardRules::lastRestartRow(flat),
                                             titled);
}

// Needed whenever m_step changes; for new items on the same level refresh() is enough and keeps
// the list widget. It ends in refresh(), which also sets the title and the Back button for the new
// level.
void MacSessionActionCard::rebuildList()
{
    if (m_list) {
        m_listBox->removeWidget(m_list);
        m_list->hide();
        // A pick in this very list can lead here through choose(), so the widget must outlive the
        // running callback; deleteLater() frees it once control is back in the event loop.
        m_list->deleteLater();
        m_list = nullptr;
    }
    const bool headerForm = m_context.has_value();
    CardList::Options o;
    QList<MacSessionActionCardRow> items;
    for (const auto& section : sections())
        for (const SessionActionItem& item : section) items.append({item.id().debugName(), item});
    o.items = items;
    // headerForm can be captured by value: m_context is set at construction and later only has its
    // flags flipped, so whether it holds a value doesn't change.
    o.fields = [headerForm](const MacSessionActionCardRow& r) { return MacSessionActionCardRules::filterFields(r.item, headerForm); };
    // Calls sections() at filter time in place of capturing the items, so a query works on the
    // current state of the session.
    o.sectionsBuilder = [this, headerForm](const QString& query) {
        return MacSessionActionCardRules::filtered(sections(), query, headerForm, updateHeader());
    };
    o.prompt = QStringLiteral("Filter actions");
    o.autoFocusOnDesktop = true;
    o.emptyMessage = QStringLiteral("No matches");
    o.filterLocally = true;
    o.compactSearch = true;
    o.showsSearchBar = true;
    o.wrapRowInButton = true;
    o.usePlainRowButtonStyle = true;
    o.showsHoverHighlight = true;
    o.scrollBounceBasedOnSize = true;
    o.usesScrollView = true;
    o.showsDivider = true;
    o.showsSectionDividers = true;
    o.sectionHeaderTopPadding = 12;
    o.searchAccessibilityIdentifier = QStringLiteral("session-action-search");
    o.rowAccessibilityIdentifier = [](const MacSessionActionCardRow& r) { return QStringLiteral("session-action-") + r.item.title(); };
    o.isItemEnabled = [](const MacSessionActionCardRow& r) { return !r.item.isDisabled; };
    o.onPick = [this](const MacSessionActionCardRow& r) { choose(r.item); };
    o.clock = m_options.clock;
    // m_copied is read through the card when the row is built, so redrawing the rows is enough to
    // show "Copied!".
    o.row = [this, headerForm](const MacSessionActionCardRow& r, bool) {
        return cardRowContent(r.item, headerForm, m_copied);
    };
    auto* list = new CardList(std::move(o), this);
    m_list = list;
    for (FilterableRowsView* rows : list->findChildren<FilterableRowsView*>()) rows->setAccessibleName(QStringLiteral("Session actions"));
    m_listBox->addWidget(list);
    // A query can hide the Kill or restart row, and its prompt has to go and come back with it.
    connect(list, &FilterableListContainerBase::queryChanged, this, [this] { updateConfirmations(); });
    // In Qt a child created after its parent is on screen starts hidden, so a list made for a
    // sub-list or for going back is shown explicitly.
    if (isVisible()) list->show();
    refresh();
}

void MacSessionActionCard::refresh()
{
    m_back->setVisible(m_step.has_value());
    m_title->setText(m_step ? m_step->title() : m_options.title);
    if (auto* list = dynamic_cast<CardList*>(m_list)) {
        QList<MacSessionActionCardRow> items;
        for (const auto& section : sections())
            for (const SessionActionItem& item : section) items.append({item.id().debugName(), item});
        // Items are set only when they differ. Otherwise the rows are just redrawn, which still
        // picks up state kept outside the items, such as m_copied.
        if (!(items == list->items())) list->setItems(items);
        else list->refreshRows();
    }
    updateConfirmations();
}

// Ties each prompt to a row that passes the filter: the kill prompt needs a shown Kill row, the
// busy prompt a shown restart row. The progress bar takes the first shown item that carries a
// progress value.
void MacSessionActionCard::updateConfirmations()
{
    const QList<SessionActionItem> shown = shownItems();
    bool killShown = false;
    std::optional<int> progress;
    for (const SessionActionItem& item : shown) {
        if (item.id().kind() == SessionActionID::Case::kill) killShown = true;
        if (item.progress && !progress) progress = item.progress;
    }
    m_killConfirm->setVisible(!m_step && m_confirmingKill && killShown);
    m_busy->setVisible(pendingBusy().has_value() && MacSessionActionCardRules::lastRestartRow(shown).has_value());
    m_progress->setVisible(progress.has_value());
    if (progress) static_cast<RestartProgressBar*>(m_progress)->setPercent(*progress);
    int extra = 0;
    // isVisibleTo() is asked because isVisible() is false for children of a card not yet shown,
    // and the constructor already comes through here by way of rebuildList().
    if (m_killConfirm->isVisibleTo(this)) extra += MacSessionActionCardRules::confirmationHeight;
    if (m_busy->isVisibleTo(this)) extra += MacSessionActionCardRules::confirmationHeight;
    // Visible prompts take their height from the list, which never gets smaller than emptyHeight.
    if (m_list) m_list->setFixedHeight(std::max(MacSessionActionCardRules::emptyHeight, listHeight() - extra));
    adjustSize();
}

// Takes the place of QWidget::close() within this class and only calls the host, which decides
// what happens to the card. The callback is copied first because it may destroy the card, and
// m_options with it, while it runs.
void MacSessionActionCard::close()
{
    const std::function<void()> onClose = m_options.onClose;
    if (onClose) onClose();
}

// m_confirmingKill is left alone by steps in and out, so an open kill prompt is there again on
// return.
void MacSessionActionCard::goBack()
{
    if (!m_step) return;
    m_step.reset();
    rebuildList();
}

// Everything the task uses is copied out of the card, which may be gone when `act` runs. Without a
// clock there is no wait at all. The clock is held as a plain pointer and so must outlive the
// delay.
void MacSessionActionCard::delayed(std::function<void(const MacSessionActionPerformer&)> act)
{
    const MacSessionActionPerformer performer = m_options.performer;
    Clock* clock = m_options.clock;
    QObject* owner = performer.taskOwner ? performer.taskOwner.data() : QCoreApplication::instance();
    OwnedTask::start(owner, QStringLiteral("session action"),
                     [performer, clock, act = std::move(act)](CancellationToken token) -> QCoro::Task<void> {
                         if (clock) {
                             auto waiting = clock->sleepFor(chooseDelayMs, token);
                             co_await std::move(waiting);
                             // Checked after the wait, so a task cancelled during the delay
                             // doesn't perform the action.
                             token.throwIfCancelled();
                         }
                         act(performer);
                     });
}

// The order of the tests matters: disabled items are dropped first, an item with children only
// opens its sub-list, and header items go to the host before the kill, copy and general cases can
// take them.
void MacSessionActionCard::choose(const SessionActionItem& item)
{
    if (item.isDisabled) return;
    const SessionActionID id = item.id();
    if (!item.children.isEmpty()) {
        m_step = item;
        rebuildList();
        return;
    }
    if (m_context && MacSessionActionCardRules::isHeaderOnly(id)) {
        // The host hears of the choice first. The two show/hide items then flip the card's own
        // copy of the flag, if it has one, and keep the card open so the new state can be seen;
        // other header items close it.
        if (m_options.onHeaderAction) m_options.onHeaderAction(id);
        if (id.kind() == SessionActionID::Case::showHelperTraffic) {
            if (m_context->showHelperTraffic) m_context->showHelperTraffic = !*m_context->showHelperTraffic;
            refresh();
            return;
        }
        if (id.kind() == SessionActionID::Case::showToolSteps) {
            if (m_context->showToolSteps) m_context->showToolSteps = !*m_context->showToolSteps;
            refresh();
            return;
        }
        close();
        return;
    }
    if (id.kind() == SessionActionID::Case::kill) {
        // Picking Kill only toggles the prompt, so a second pick takes it away again. The kill
        // itself is started by the prompt's button.
        m_confirmingKill = !m_confirmingKill;
        updateConfirmations();
        return;
    }
    if (id.kind() == SessionActionID::Case::copyID) {
        m_options.performer.perform(id, m_availability);
        m_copied = true;
        refresh();
        Clock* clock = m_options.clock;
        const bool closes = m_options.closesOnChoose;
        // Unlike delayed(), this task belongs to the card: the copy is already made and only the
        // feedback and closing remain. The cancellation check comes before `this` is used again.
        OwnedTask::start(this, QStringLiteral("copy feedback"), [this, clock, closes](CancellationToken token) -> QCoro::Task<void> {
            if (clock) {
                auto holding = clock->sleepFor(SessionActionFeedback::copiedHoldMilliseconds, token);
                co_await std::move(holding);
            }
            token.throwIfCancelled();
            if (closes) close();
        });
        return;
    }
    if (m_options.closesOnChoose) close();
    const std::optional<SessionRestartAvailability> availability = m_availability;
    // The ID and availability go into the closure by value, since `item` and the card may no
    // longer exist when it runs.
    delayed([id, availability](const MacSessionActionPerformer& p) { p.perform(id, availability); });
}

// An availability passed in the options stays in use until the answer arrives. A session that
// isn't live, or a card without a store, clears it and asks nothing.
void MacSessionActionCard::loadAvailability()
{
    const FleetSearchSession& s = m_options.performer.row.session;
    QPointer<ContinuityStore> store = m_options.performer.continuity;
    if (!s.live || !store) {
        m_availability.reset();
        return;
    }
    const QString machine = s.machine.rawValue;
    const QString cli = s.cli.rawValue;
    OwnedTask::start(this, QStringLiteral("restart availability"), [this, store, machine, cli](CancellationToken token) -> QCoro::Task<void> {
        // The QPointer turns null if the store is destroyed before the task begins.
        if (!store) co_return;
        auto checking = store->restartAvailability(machine, cli);
        const std::optional<SessionRestartAvailability> answer = co_await std::move(checking);
        // The card may have gone during the wait, so cancellation is checked before its members
        // are written.
        token.throwIfCancelled();
        m_availability = answer;
        refresh();
    });
}

void MacSessionActionCard::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // A restart already pending when the card appears counts as shown too. Recording it here keeps
    // the store handler from treating it as new.
    m_busyKnown = pendingBusy().has_value();
    if (m_busyKnown) m_showedBusy = true;
    loadAvailability();
    updateConfirmations();
}

void MacSessionActionCard::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (m_showedBusy) {
        // Cleared so that the destructor doesn't cancel a second time.
        m_showedBusy = false;
        m_options.performer.cancelBusyRestart();
    }
}

void MacSessionActionCard::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the whole card even from a sub-list. It is handled here because Qt's default
    // for a popup would close the widget without calling onClose.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void MacSessionActionCard::popUp(const QRect& anchor)
{
    // Changing window flags hides a widget, so this comes before show(). The size is settled next
    // because the placement beside the anchor depends on it.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    adjustSize();
    // Placed again whenever it grows (the kill confirmation): it stays on the screen.
    PopupPlacement::keepBeside(this, anchor, PopupPlacement::Side::right);
    show();
    raise();
}

} // namespace tolvane
