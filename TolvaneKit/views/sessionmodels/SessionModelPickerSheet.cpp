/*
 * Builds the picker's widgets once and then derives what they show from the store's state plus a
 * little local state: the query, the open sections, the active index and the highlight flag. Each
 * input, whether typed, clicked or sent by the store, updates that state and ends in rebuild(),
 * which resolves the visible models, hands rows to the list model and calls refreshChrome() for
 * everything around the list. Picks from the mouse and from Return meet in pick(), which passes
 * the model id to the store. The store can be destroyed before this widget, so entry points that
 * may run late test m_storeAlive before using m_store.
 */
#include "TolvaneKit/views/sessionmodels/SessionModelPickerSheet.h"

#include "TolvaneKit/components/ActivitySpinner.h"
#include "TolvaneKit/components/RedesignPalette.h"
#include "TolvaneKit/components/filterable/FilterableKeyboardNavigationModifier.h"
#include "TolvaneKit/components/filterable/FilterableListLogic.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/design/TitleSheetType.h"
#include "TolvaneKit/stores/sessionmodels/SessionModelStore.h"
#include "TolvaneKit/views/sessionmodels/SessionModelEffortRow.h"
#include "TolvaneKit/views/sessionmodels/SessionModelListModel.h"
#include "TolvaneKit/views/sessionmodels/SessionModelListView.h"
#include "TolvaneKit/views/sessionmodels/SessionModelRowDelegate.h"

#include <QtCore/QPointer>
#include <QtGui/QShowEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {

// The label starts hidden, and refreshChrome() shows it when there is a message. Plain text format
// makes any markup in a message appear literally instead of being rendered.
QLabel* pickerErrorRow(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setContentsMargins(16, 6, 16, 6);
    label->setFont(TitleSheetType::small());
    Appearance::follow(label, [label] {
        // The palette is copied from the label and only the text colour is replaced, so its other
        // roles keep their values. The colour is resolved inside the callback, which gives a fresh
        // lookup on each call.
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, RedesignPalette::danger.resolve(label));
        label->setPalette(p);
    });
    label->hide();
    return label;
}

QPushButton* pickerLink(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont f = TitleSheetType::secondary();
    f.setWeight(QFont::DemiBold);
    button->setFont(f);
    Appearance::follow(button, [button] {
        // The style sheet sets border, padding and colours but no font, so a caller can still
        // change the size with setFont() afterwards, as the "Refresh models" link does. A separate
        // disabled colour is needed because the plain colour rule would otherwise apply to a
        // disabled link as well.
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; } "
                                             "QPushButton:disabled { color: %2; }")
                                  .arg(RedesignPalette::accent.resolve(button).name(),
                                       RedesignPalette::dim.resolve(button).name()));
    });
    return button;
}

} // namespace

SessionModelPickerSheet::SessionModelPickerSheet(SessionModelStore& store, SessionConversationTarget target, bool embedded,
                                                 Options options, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_storeAlive(&store)
    , m_target(std::move(target))
    , m_embedded(embedded)
    , m_options(std::move(options))
{
    setObjectName(embedded ? QStringLiteral("session-model-picker") : QStringLiteral("session-model-picker-sheet"));
    setAccessibleName(QStringLiteral("Model"));
    if (!embedded) setMinimumSize(minimumSheetWidth, minimumSheetHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, embedded ? 0 : 12, 0, 0);
    column->setSpacing(0);

    if (!embedded) {
        m_sheetHeader = new QWidget(this);
        auto* row = new QHBoxLayout(m_sheetHeader);
        row->setContentsMargins(16, 0, 16, 8);
        auto* title = new QLabel(QStringLiteral("Model"), m_sheetHeader);
        title->setObjectName(QStringLiteral("session-model-sheet-title"));
        title->setFont(TitleSheetType::title());
        auto* done = new QPushButton(QStringLiteral("Done"), m_sheetHeader);
        done->setObjectName(QStringLiteral("session-model-done"));
        done->setAccessibleName(QStringLiteral("Done"));
        connect(done, &QPushButton::clicked, this, &SessionModelPickerSheet::dismissRequested);
        row->addWidget(title, 1);
        row->addWidget(done);
        column->addWidget(m_sheetHeader);
    }

    FilterableSearchBar::Options searchOptions;
    searchOptions.prompt = QStringLiteral("Search models");
    searchOptions.autoFocusOnDesktop = !embedded;
    searchOptions.compact = embedded;
    searchOptions.searchAccessibilityIdentifier = QStringLiteral("session-model-search");
    searchOptions.clearAccessibilityIdentifier = QStringLiteral("filterable-picker-clear");
    m_search = new FilterableSearchBar(searchOptions, this);
    column->addWidget(m_search);
    m_stateError = pickerErrorRow(QStringLiteral("session-model-error"), this);
    column->addWidget(m_stateError);
    m_favoriteError = pickerErrorRow(QStringLiteral("session-model-favorite-error"), this);
    column->addWidget(m_favoriteError);

    m_model = new SessionModelListModel(this);
    m_list = new SessionModelListView(m_model, embedded, this);
    // An embedded list is given a fixed height that fits all its rows, so it needs no scroll bar
    // and no stretch. In sheet mode the list takes the spare height and scrolls.
    if (embedded) m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_list, embedded ? 0 : 1);

    m_reason = new QLabel(this);
    m_reason->setObjectName(QStringLiteral("session-model-reason"));
    m_reason->setTextFormat(Qt::PlainText);
    m_reason->setWordWrap(true);
    m_reason->setContentsMargins(16, 16, 16, 16);
    column->addWidget(m_reason);

    m_retry = new QWidget(this);
    auto* retryRow = new QHBoxLayout(m_retry);
    retryRow->setContentsMargins(16, 0, 16, 10);
    auto* retry = new QPushButton(QStringLiteral("Retry"), m_retry);
    retry->setObjectName(QStringLiteral("session-model-retry"));
    retry->setAccessibleName(QStringLiteral("Retry"));
    retryRow->addWidget(retry);
    retryRow->addStretch(1);
    column->addWidget(m_retry);
    // The target is read from the member at the time of the click, and the result comes back
    // through the store's changed signal, not through this handler.
    connect(retry, &QPushButton::clicked, this, [this] { m_store.startLoad(m_target); });

    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("session-model-loading"));
    m_progress->setAccessibleName(QStringLiteral("Loading models"));
    auto* progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(24, 24, 24, 24);
    progressRow->addStretch(1);
    progressRow->addWidget(new ActivitySpinner(m_progress, 18));
    progressRow->addStretch(1);
    column->addWidget(m_progress);

    // The footer and its four controls exist only in embedded mode. Their pointers stay null in
    // sheet mode, so code that uses them must test m_footer first.
    if (embedded) {
        m_footer = new QWidget(this);
        m_footer->setObjectName(QStringLiteral("session-model-footer"));
        // The status line takes the width; its recovery buttons and "Refresh models" sit under it.
        auto* footerColumn = new QVBoxLayout(m_footer);
        footerColumn->setContentsMargins(16, 10, 16, 10);
        footerColumn->setSpacing(4);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        m_status = new QLabel(m_footer);
        m_status->setObjectName(QStringLiteral("session-model-status"));
        m_status->setTextFormat(Qt::PlainText);
        m_status->setWordWrap(true);
        m_status->setFont(TitleSheetType::secondary());
        m_tryAgain = pickerLink(QStringLiteral("Try again"), QStringLiteral("session-model-try-again"), m_footer);
        m_openTerminal = pickerLink(QStringLiteral("Open terminal"), QStringLiteral("session-model-open-terminal"), m_footer);
        m_refresh = pickerLink(QStringLiteral("Refresh models"), QStringLiteral("session-model-refresh"), m_footer);
        m_refresh->setFont(TitleSheetType::small());
        footerColumn->addWidget(m_status);
        row->addWidget(m_tryAgain);
        row->addWidget(m_openTerminal);
        row->addStretch(1);
        row->addWidget(m_refresh);
        footerColumn->addLayout(row);
        column->addWidget(m_footer);
        connect(m_tryAgain, &QPushButton::clicked, this, [this] {
            // The failed model is looked up when the button is clicked, so a retry applies to the
            // latest failure, and a click does nothing once the store no longer holds one.
            if (const std::optional<QString> model = m_store.failedSwitchModel()) m_store.startApply(*model);
        });
        connect(m_openTerminal, &QPushButton::clicked, this, &SessionModelPickerSheet::openTerminalRequested);
        connect(m_refresh, &QPushButton::clicked, this, [this] { m_store.startLoad(m_target); });
    }

    m_effort = new SessionModelEffortRow(m_store, embedded, m_options.hasOpenTerminal, this);
    connect(m_effort, &SessionModelEffortRow::openTerminalRequested, this, &SessionModelPickerSheet::openTerminalRequested);
    column->addWidget(m_effort);
    if (!embedded) column->addStretch(0);

    connect(m_search, &FilterableSearchBar::queryChanged, this, [this](const QString& q) { setQuery(q); });
    // Clearing also switches the highlight off, while typing through setQuery() leaves the flag
    // alone and only moves the index back to the first match.
    connect(m_search, &FilterableSearchBar::cleared, this, [this] {
        m_activeIndex = 0;
        m_highlightActive = false;
        rebuild();
    });
    connect(m_search, &FilterableSearchBar::submitted, this, [this] { triggerSingleReturn(m_searchHasFocus); });
    connect(m_search, &FilterableSearchBar::focusChanged, this, [this](bool focused) { m_searchHasFocus = focused; });

    connect(m_list, &SessionModelListView::picked, this, [this](const QString& id) { pick(id); });
    connect(m_list, &SessionModelListView::starred, this, [this](const QString& id) { m_store.startToggleFavorite(id); });
    connect(m_list, &SessionModelListView::sectionToggled, this, [this](const QString& key) { toggleSection(key); });
    // The open state lives in the preferences and not in the store, so no changed signal follows
    // the write and the list has to be rebuilt here.
    connect(m_list, &SessionModelListView::favoritesToggled, this, [this] {
        setFavoritesExpanded(!favoritesExpanded());
        rebuild();
    });
    connect(m_list, &SessionModelListView::clearRequested, this, [this] { clearQuery(); });

    // The modifier receives getters and setters instead of copies, so it reads the current query,
    // index and highlight on each use and its writes pass through the setters that rebuild the
    // list.
    m_keyboard = new FilterableKeyboardNavigationModifier(
        FilterableBinding<QString>{[this] { return m_query; }, [this](const QString& q) { setQuery(q); }},
        FilterableBinding<qsizetype>{[this] { return m_activeIndex; }, [this](const qsizetype& i) { setActiveIndex(i); }},
        FilterableBinding<bool>{[this] { return m_highlightActive; }, [this](const bool& on) { setHighlightActive(on); }},
        [this] {
            FilterableKeyboardNavigationModifier::Inputs in;
            in.itemCount = m_resolved.visibleModels.size();
            // Either source of focus is enough: the flag follows the search bar's focus signal,
            // and the direct query covers a moment when the two differ.
            in.isListOrFilterFocused = m_searchHasFocus || m_search->isSearchFocused();
            in.activateCurrentOnFirstArrow = false;
            return in;
        },
        nullptr,
        [this](qsizetype) {
            // Any outcome other than ignore is reported as handled.
            return !triggerSingleReturn(m_searchHasFocus || m_search->isSearchFocused()).isIgnore();
        },
        this);
    m_keyboard->attach(this);

    connect(&m_store, &SessionModelStore::changed, this, [this] { rebuild(); });
    // The first rebuild must come after all the widgets exist, because refreshChrome()
    // dereferences m_effort, m_list and the labels without null checks.
    rebuild();
}

SessionModelPickerSheet::~SessionModelPickerSheet()
{
    // The search bar loses focus while the base class tears the children
    // down; from here on nothing it signals may reach this object.
    QObject::disconnect(m_search, nullptr, this, nullptr);
}

bool SessionModelPickerSheet::favoritesExpanded()
{
    return Preferences().boolean(favoritesExpandedKey, true);
}

void SessionModelPickerSheet::setFavoritesExpanded(bool open)
{
    Preferences().setValue(favoritesExpandedKey, open);
}

std::optional<QString> SessionModelPickerSheet::highlightedID() const
{
    return SessionModelPickerContent::highlightedID(m_resolved, m_activeIndex, m_highlightActive, m_query);
}

void SessionModelPickerSheet::setQuery(const QString& query)
{
    // This test also stops a loop. Setting the field's text below can signal queryChanged and call
    // this method again, but m_query already holds the new text by then, so the second call
    // returns here.
    if (query == m_query) return;
    m_query = query;
    if (m_search->query() != query) m_search->setQuery(query);
    m_activeIndex = 0;
    rebuild();
    // Recording waits until after rebuild() so that the count belongs to the new query. It is
    // skipped for a query that does not count as searching, and while there is no catalogue, when
    // the count would be zero whatever was typed.
    if (m_storeAlive && SessionModelPickerContent::searching(query) && m_store.catalog())
        FilterableListLogic::recordFilterUsed(m_resolved.visibleModels.size(), m_options.recorder);
}

void SessionModelPickerSheet::setActiveIndex(qsizetype index)
{
    // The index is stored as given. rebuild() clamps it only when the number of visible models
    // changes, so the caller must pass a position within the current visible list.
    m_activeIndex = index;
    rebuild();
    if (const std::optional<QString> id = highlightedID()) {
        // The search runs on the rows that rebuild() has just written. The default argument asks
        // for a selectable row, so a row for the same model that cannot take the highlight is
        // passed over, and -1 means there is nothing to scroll to.
        const int row = m_model->rowOf(*id);
        if (row >= 0) m_list->scrollTo(m_model->index(row));
    }
}

void SessionModelPickerSheet::setHighlightActive(bool active)
{
    if (active == m_highlightActive) return;
    m_highlightActive = active;
    rebuild();
}

void SessionModelPickerSheet::toggleSection(const QString& key)
{
    // A key in the set means the section is open. Keys are not checked against the catalogue, so
    // one can stay in the set after its section has gone.
    if (m_expanded.contains(key)) m_expanded.remove(key);
    else m_expanded.insert(key);
    rebuild();
}

void SessionModelPickerSheet::clearQuery()
{
    // m_query is emptied before the field, so a queryChanged signal from the field finds equal
    // text in setQuery() and stops there. The single rebuild at the end then sees the index and
    // highlight already reset.
    m_query.clear();
    m_search->setQuery(QString());
    m_activeIndex = 0;
    m_highlightActive = false;
    rebuild();
}

void SessionModelPickerSheet::rebuild()
{
    // The store's data is read by reference below, so a store that has gone leaves the last rows
    // on screen instead of being read.
    if (!m_storeAlive) return;
    SessionModelPickerContent::Inputs inputs;
    inputs.query = m_query;
    inputs.expanded = m_expanded;
    inputs.embedded = m_embedded;
    inputs.favorites = m_store.favorites();
    // Sheet mode keeps the favourites open whatever the preference says, since the stored choice
    // belongs to the embedded section.
    inputs.favoritesOpen = !m_embedded || favoritesExpanded();
    const std::optional<SessionModelCatalog>& catalog = m_store.catalog();
    const qsizetype before = m_resolved.visibleModels.size();
    if (catalog) m_resolved = SessionModelPickerContent::resolve(*catalog, inputs);
    else m_resolved = {};
    const qsizetype count = m_resolved.visibleModels.size();
    // With the index at 7, a drop from 12 visible models to 5 moves it to 4, and a drop to none
    // moves it to 0. When the count is the same the index stays, even if different models now fill
    // the list.
    if (count != before) m_activeIndex = count == 0 ? 0 : qBound<qsizetype>(0, m_activeIndex, count - 1);
    // highlightedID() reads both m_resolved and m_activeIndex, so the rows can only be built after
    // the new result is stored and the index clamped.
    m_model->setRows(catalog ? SessionModelPickerContent::rows(*catalog, m_resolved, inputs, highlightedID())
                             : QList<SessionModelPickerContent::Row>());
    refreshChrome();
}

// Derives every visibility from two questions: is there a catalogue, and can it switch models. It
// runs after setRows(), because the embedded list's height is measured from the rows now in the
// model.
void SessionModelPickerSheet::refreshChrome()
{
    using C = SessionModelStore::State::Case;
    const std::optional<SessionModelCatalog>& catalog = m_store.catalog();
    const SessionModelStore::State& state = m_store.state();
    const bool switchable = catalog && catalog->switchable;
    const bool failedLoad = state.is(C::error);

    m_list->setRowsEnabled(switchable && !m_store.isBusy());
    m_search->setVisible(switchable);
    m_stateError->setText(failedLoad ? state.message : QString());
    // A load error is shown when there is no catalogue or when the catalogue can switch. With one
    // that cannot switch the error stays hidden, and sheet mode shows the reason text there.
    m_stateError->setVisible(failedLoad && (switchable || !catalog));
    m_favoriteError->setText(m_store.favoriteError().value_or(QString()));
    m_favoriteError->setVisible(switchable && m_store.favoriteError().has_value());
    // Embedded mode lists a catalogue that cannot switch (Selected and the
    // favourites); sheet mode shows the reason instead.
    m_list->setVisible(catalog && (switchable || m_embedded));
    m_reason->setVisible(catalog && !switchable && !m_embedded);
    if (catalog && !switchable)
        m_reason->setText(catalog->reason.value_or(QStringLiteral("This session cannot change models from here.")));
    // Without a catalogue exactly one of Retry and the spinner is visible, depending on whether
    // the load failed. Once a catalogue exists both are hidden, so a later reload keeps the list
    // on screen.
    m_retry->setVisible(!catalog && failedLoad);
    m_progress->setVisible(!catalog && !failedLoad);
    m_effort->setVisible(catalog.has_value());
    m_effort->refresh();
    // isVisibleTo() tells whether the list would show if this widget were shown. isVisible() would
    // be false while the widget is still hidden, and the height would not be set before it
    // appears.
    if (m_embedded && m_list->isVisibleTo(this)) m_list->setFixedHeight(m_list->contentHeight() + 4);

    if (m_footer) {
        m_footer->setVisible(switchable);
        const std::optional<QString> status = m_store.switchStatusText();
        const bool failed = state.is(C::switchFailed);
        m_status->setText(status.value_or(QString()));
        m_status->setVisible(status.has_value());
        QPalette p = m_status->palette();
        p.setColor(QPalette::WindowText, (failed ? RedesignPalette::danger : RedesignPalette::muted).resolve(this));
        m_status->setPalette(p);
        m_tryAgain->setVisible(failed);
        m_openTerminal->setVisible(failed && m_options.hasOpenTerminal);
        // A busy store disables only the refresh link here; the rows are disabled by the same
        // condition above.
        m_refresh->setEnabled(!m_store.isBusy());
    }
}

FilterableReturnAction SessionModelPickerSheet::triggerSingleReturn(bool isListOrFilterFocused)
{
    if (!m_storeAlive) return FilterableReturnAction::ignore();
    FilterableReturnInputs in;
    in.highlightActive = m_highlightActive;
    in.isListOrFilterFocused = isListOrFilterFocused;
    in.activeIndex = m_activeIndex;
    in.itemCount = m_resolved.visibleModels.size();
    // The query matters as well as the highlight, so the shared rule is asked instead of testing
    // the highlight flag alone.
    in.allowPick = FilterableListLogic::shouldAllowReturnPick(m_highlightActive, m_query);
    // The clock counts milliseconds and the coordinator is given seconds, so 1250 ms becomes 1.25.
    const double now = double(m_store.clock()->uptimeMs()) / 1000.0;
    // The callback keeps its own copy of the list, so the index refers to the same models that
    // were counted above even if a rebuild replaces m_resolved.
    const QList<SessionModelOption> visible = m_resolved.visibleModels;
    return m_coordinator.trigger(in, now, nullptr, [this, visible](qsizetype index) {
        const std::optional<SessionModelCatalog>& catalog = m_store.catalog();
        // pick() makes the same checks but returns nothing. They are repeated here so that the
        // coordinator learns whether the Return led to a pick.
        if (!catalog || !catalog->switchable || m_store.isBusy()) return false;
        pick(visible.at(index).id);
        return true;
    });
}

void SessionModelPickerSheet::pick(const QString& modelId)
{
    if (!m_storeAlive) return;
    const std::optional<SessionModelCatalog>& catalog = m_store.catalog();
    if (!catalog || !catalog->switchable || m_store.isBusy()) return;
    // The store pointer is copied before the signal, so the line after it reads no member of this
    // widget, which a dismissal handler may have torn down. modelId is a reference, so the string
    // behind it must outlive the signal too.
    SessionModelStore* store = &m_store;
    // Sheet mode closes first; the switch runs on in the store.
    if (!m_embedded) Q_EMIT dismissRequested();
    store->startApply(modelId);
}

void SessionModelPickerSheet::loadForSheet()
{
    // The task works on its own copy of the target and a guarded pointer to the store, because
    // either the store or this widget may go away while the load is waiting.
    QPointer<SessionModelStore> store = &m_store;
    const SessionConversationTarget target = m_target;
    OwnedTask::start(this, QStringLiteral("model picker load"), [this, store, target](CancellationToken token) -> QCoro::Task<void> {
        QCoro::Task<void> load = store->load(target);
        co_await std::move(load);
        // Cancellation is checked before anything touches m_expanded or calls rebuild(), and the
        // store is tested next because it may have been destroyed during the wait.
        token.throwIfCancelled();
        if (!store) co_return;
        if (const std::optional<SessionModelCatalog>& catalog = store->catalog())
            if (const std::optional<QString> provider = SessionModelPickerContent::currentProvider(*catalog)) {
                // The current provider is known only from the loaded catalogue, so its group is
                // opened here and not in the constructor. Opening it changes local state alone,
                // hence the explicit rebuild.
                m_expanded.insert(*provider);
                rebuild();
            }
    });
}

void SessionModelPickerSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored, and must not start another load.
    if (event->spontaneous() || !m_storeAlive) return;
    if (m_embedded) m_store.startLoad(m_target);
    else loadForSheet();
}

void SessionModelPickerSheet::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Only an embedded picker that the application itself hides is reset, so it reopens with no
    // query, no highlight and all provider groups closed. Sheet mode keeps its state, as does a
    // picker whose window is minimised.
    if (event->spontaneous() || !m_embedded) return;
    m_expanded.clear();
    // The query is cleared before the field for the same reason as in clearQuery(): the field's
    // signal then finds nothing to change.
    m_query.clear();
    m_search->setQuery(QString());
    m_activeIndex = 0;
    m_highlightActive = false;
    rebuild();
}

} // namespace tolvane
