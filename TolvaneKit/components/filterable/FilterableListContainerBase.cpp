/*
 * Builds the search bar, the list body and the keyboard handler, and keeps them agreed on one
 * query, active row and highlight. Typing, keys and content changes alter plain members and then
 * call reconcile, which recomputes what depends on the query or the row count and lets render
 * redraw or replace the rows. Sections, rows and picks come from the subclass through virtual
 * methods, so initialize has to run from the subclass constructor. Caller callbacks may delete the
 * container, so code that continues after them checks a QPointer first.
 */
#include "TolvaneKit/components/filterable/FilterableListContainerBase.h"

#include "TolvaneKit/components/filterable/FilterableEmptyStateView.h"
#include "TolvaneKit/components/filterable/FilterableKeyboardNavigationModifier.h"
#include "TolvaneKit/components/filterable/FilterableListLogic.h"
#include "TolvaneKit/design/FilterableLook.h"
#include "TolvaneKit/components/filterable/FilterableNativeListBody.h"
#include "TolvaneKit/components/filterable/FilterableRowsView.h"
#include "TolvaneKit/components/filterable/FilterableScrollBody.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace tolvane {

namespace {
// Stops a caller's exception from leaving a Qt slot or event handler. It catches what derives from
// std::exception, and whatever f changed before throwing stays changed.
template <class F> void guarded(const char* what, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        Log::failure(QStringLiteral("filterable list: %1 failed: %2").arg(QLatin1String(what), QString::fromUtf8(e.what())));
    }
}
} // namespace

// The clock is chosen from m_config, as the parameter has been moved from, so m_config must be
// initialised before m_clock.
FilterableListContainerBase::FilterableListContainerBase(Config config, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
    , m_clock(m_config.clock ? m_config.clock : Clock::system())
{
}

FilterableListContainerBase::~FilterableListContainerBase()
{
    // The children close after this object's members are gone: from here on
    // nothing they signal may reach this object or the caller.
    m_initialized = false;
    removeEventFilter(this);
    // With m_initialized false, reconcile returns at once, but the focus slot writes a member
    // without that check, so the connections have to be cut as well.
    if (m_searchBar) QObject::disconnect(m_searchBar, nullptr, this, nullptr);
    if (m_body) QObject::disconnect(m_body, nullptr, this, nullptr);
}

void FilterableListContainerBase::initialize()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_query = m_config.initialQuery;
    if (m_config.showsSearchBar) {
        FilterableSearchBar::Options bar;
        bar.prompt = m_config.prompt;
        bar.autoFocusOnDesktop = m_config.autoFocusOnDesktop;
        bar.compact = m_config.compactSearch;
        bar.style = m_config.searchBarStyle;
        bar.isDisabled = m_config.isSearchDisabled;
        bar.searchAccessibilityIdentifier = m_config.searchAccessibilityIdentifier;
        bar.clearAccessibilityIdentifier = QStringLiteral("filterable-picker-clear");
        m_searchBar = new FilterableSearchBar(bar, this);
        // The text is set before queryChanged is connected, so the opening query is not taken for
        // typing.
        m_searchBar->setQuery(m_query);
        layout->addWidget(m_searchBar);
        connect(m_searchBar, &FilterableSearchBar::queryChanged, this, [this](const QString& q) {
            guarded("typing", [&] {
                m_query = q;
                reconcile();
            });
        });
        connect(m_searchBar, &FilterableSearchBar::cleared, this, [this] {
            guarded("clearing", [&] {
                QPointer<FilterableListContainerBase> self(this);
                resetFilterState();
                if (self) reconcile();
            });
        });
        connect(m_searchBar, &FilterableSearchBar::submitted, this, [this] {
            guarded("Return", [&] {
                QPointer<FilterableListContainerBase> self(this);
                triggerSingleReturn(m_searchHasFocus);
                if (self) reconcile();
            });
        });
        connect(m_searchBar, &FilterableSearchBar::focusChanged, this, [this](bool focused) { m_searchHasFocus = focused; });
        if (m_config.subHeader) {
            if (QWidget* sub = m_config.subHeader()) layout->addWidget(sub);
        }
        if (m_config.showsDivider) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Plain);
            line->setObjectName(QStringLiteral("filterable-divider"));
            layout->addWidget(line);
        }
    } else if (m_config.subHeader) {
        if (QWidget* sub = m_config.subHeader()) layout->addWidget(sub);
    }

    FilterableRowContainer::Options rows;
    rows.clickable = m_config.wrapRowInButton && m_config.hasOnPick;
    rows.usePlainRowButtonStyle = m_config.usePlainRowButtonStyle;
    rows.showsHoverHighlight = m_config.showsHoverHighlight;
    rows.rowSpacing = m_config.rowSpacing;
    rows.contentHorizontalPadding = m_config.contentHorizontalPadding;
    rows.sectionHeaderFont = m_config.sectionHeaderFont.value_or(FilterableLook::withWeight(FilterableLook::caption2(), QFont::DemiBold));
    // No colour given: the secondary colour of the appearance in effect when drawn.
    rows.sectionHeaderColor = m_config.sectionHeaderColor.value_or(QColor());
    rows.sectionHeaderTopPadding = m_config.sectionHeaderTopPadding;

    FilterableListBody::Blocks blocks;
    blocks.topContent = m_config.topContent;
    // topContent is copied once, but this lambda reads m_config each time the block is built,
    // which lets setBottomContent swap the factory later.
    blocks.bottomContent = [this]() -> QWidget* { return m_config.bottomContent ? m_config.bottomContent() : nullptr; };
    blocks.sectionDivider = m_config.sectionDivider;
    if (m_config.hasSectionTopContent) blocks.sectionTopContent = [this](qsizetype section) { return makeSectionTopContent(section); };
    // The query and messages are read when the view is built, so a new message shows only once the
    // rows are replaced. That is why setEmptyCollectionMessage marks the sections dirty.
    blocks.emptyState = [this]() -> QWidget* {
        QPointer<FilterableListContainerBase> self(this);
        return new FilterableEmptyStateView(m_query, m_config.emptyMessage, m_config.emptyCollectionMessage, [self] {
            if (self) self->clearFromEmptyState();
        });
    };
    if (m_config.listStyle == FilterableListStyle::scroll) {
        FilterableScrollBody::Options body;
        body.showsSectionDividers = m_config.showsSectionDividers;
        body.usesScrollView = m_config.usesScrollView;
        body.scrollBounceBasedOnSize = m_config.scrollBounceBasedOnSize;
        body.listAccessibilityIdentifier = m_config.listAccessibilityIdentifier;
        m_body = new FilterableScrollBody(body, rows, blocks, this);
    } else {
        FilterableNativeListBody::Options body;
        body.listStyle = m_config.listStyle;
        body.listAccessibilityIdentifier = m_config.listAccessibilityIdentifier;
        m_body = new FilterableNativeListBody(body, rows, blocks, this);
    }
    // With a search bar the field keeps the focus on clicks; without one the
    // list itself takes it, so the keys still reach the container.
    m_body->view()->setFocusPolicy(m_config.showsSearchBar ? Qt::TabFocus : Qt::StrongFocus);
    layout->addWidget(m_body, 1);
    if (m_searchBar) setFocusProxy(m_searchBar->field());
    else setFocusProxy(m_body->view());
    connect(m_body, &FilterableListBody::itemClicked, this, [this](qsizetype flat) {
        guarded("pick", [&] {
            if (m_config.wrapRowInButton) pickVisibleItem(flat);
        });
    });

    // The setters only store values; the update follows in eventFilter, which calls reconcile
    // after the key. The return callback ignores the row it is given because triggerSingleReturn
    // reads m_activeIndex itself.
    m_keyboard = new FilterableKeyboardNavigationModifier(
        {[this] { return m_query; }, [this](const QString& q) { m_query = q; }},
        {[this] { return m_activeIndex; }, [this](const qsizetype& i) { m_activeIndex = i; }},
        {[this] { return m_highlightActive; }, [this](const bool& on) { m_highlightActive = on; }},
        [this] {
            return FilterableKeyboardNavigationModifier::Inputs{m_count, enabledFlags(), isListOrFilterFocused(), selectionIsVisibleAndEnabled()};
        },
        m_config.onClearQuery,
        [this](qsizetype) { return !triggerSingleReturn(isListOrFilterFocused()).isIgnore(); }, this);
    installEventFilter(this);

    // Sections come before initialIndex, which searches the rows they produce. The reacted values
    // start equal to the current ones, so the opening query is neither recorded as a use of the
    // filter nor emitted as queryChanged. It also counts as already submitted.
    m_count = recomputeSections(m_query);
    m_reactedQuery = m_query;
    m_reactedCount = m_count;
    m_lastSubmittedQuery = normalizedQuery();
    m_activeIndex = initialIndex(true);
    m_reactedActive = m_activeIndex;
    m_sectionsDirty = true;
    m_initialized = true;
    render();
}

void FilterableListContainerBase::setQuery(const QString& query)
{
    m_query = query;
    reconcile();
}

bool FilterableListContainerBase::isListOrFilterFocused() const
{
    // Focus on the list counts only while it has rows; focus in the search field counts even with
    // none.
    const bool rowFocused = m_body && m_body->view()->hasFocus() && m_count > 0;
    return FilterableListLogic::shouldHandleListKey(m_searchHasFocus, rowFocused);
}

bool FilterableListContainerBase::shouldShowHighlight() const { return m_highlightActive || !normalizedQuery().isEmpty(); }

// The query is taken as it stands when the answer arrives, not as it was when the search began. If
// it is "ab" then, Return sees no change since the last submission until the query changes.
// Nothing drawn here depends on the flag, so no update follows.
void FilterableListContainerBase::setIsSearchPending(bool pending)
{
    // A search that was in flight has answered: its query counts as submitted.
    if (m_config.isSearchPending && !pending) m_lastSubmittedQuery = normalizedQuery();
    m_config.isSearchPending = pending;
}

void FilterableListContainerBase::setIsLoading(bool loading)
{
    if (m_config.isLoading == loading) return;
    m_config.isLoading = loading;
    m_sectionsDirty = true;
    reconcile();
}

void FilterableListContainerBase::setEmptyCollectionMessage(std::optional<QString> message)
{
    m_config.emptyCollectionMessage = std::move(message);
    m_sectionsDirty = true;
    reconcile();
}

void FilterableListContainerBase::setBottomContent(std::function<QWidget*()> bottomContent)
{
    const bool had = bool(m_config.bottomContent);
    m_config.bottomContent = std::move(bottomContent);
    // Function objects cannot be compared, so setting a factory replaces the rows even if it is
    // the same one; only going from none to none is skipped.
    if (had || m_config.bottomContent) {
        m_sectionsDirty = true;
        reconcile();
    }
}

// The index moves only while no highlight is shown, and reconcile scrolls only to a shown one, so
// this move alone does not scroll the list.
void FilterableListContainerBase::selectionChanged()
{
    // While the owner moves the highlight or filters, a new selection does not
    // move the active row.
    if (!m_highlightActive && normalizedQuery().isEmpty()) m_activeIndex = initialIndex(true);
    m_rowsDirty = true;
    reconcile();
}

void FilterableListContainerBase::itemsChanged()
{
    if (!m_initialized) return;
    // reconcile recomputes sections only when the query changes, so new items need it done here.
    // Going from 5 rows to 3 changes the count and makes reconcile clamp the active index; 5 other
    // rows leave the index as it was.
    m_count = recomputeSections(m_query);
    m_sectionsDirty = true;
    reconcile();
}

void FilterableListContainerBase::refreshRowContents()
{
    m_rowsDirty = true;
    reconcile();
}

void FilterableListContainerBase::appear()
{
    m_lastSubmittedQuery = normalizedQuery();
    m_activeIndex = initialIndex(true);
    reconcile();
}

void FilterableListContainerBase::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    // Spontaneous events come from the window system, such as minimising, and do not count as
    // leaving the screen. The first show is skipped because initialize has set the same values;
    // show, hide, show runs appear once.
    if (m_everShown && !m_onScreen) guarded("appearing", [&] { appear(); });
    m_everShown = true;
    m_onScreen = true;
}

void FilterableListContainerBase::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous()) m_onScreen = false;
}

// m_query must already hold the new text. m_reactedQuery is left alone, so the next reconcile
// still notices a changed query and emits it.
void FilterableListContainerBase::resetFilterState()
{
    m_count = recomputeSections(m_query);
    m_sectionsDirty = true;
    m_activeIndex = initialIndex(true);
    m_highlightActive = false;
    // The callback is copied and called last because it may delete the container, and m_config
    // with it.
    if (const std::function<void()> onClear = m_config.onClearQuery) onClear();
}

void FilterableListContainerBase::clearFromEmptyState()
{
    guarded("clearing", [&] {
        QPointer<FilterableListContainerBase> self(this);
        m_query.clear();
        resetFilterState();
        if (self) reconcile();
    });
}

QList<bool> FilterableListContainerBase::enabledFlags() const
{
    // Flag i belongs to visible row i. The subclass is asked about every row on each list key and
    // each change of the count, so its enabled test should be cheap.
    QList<bool> flags;
    flags.reserve(m_count);
    for (qsizetype i = 0; i < m_count; ++i) flags.append(isVisibleItemEnabled(i));
    return flags;
}

// The search field's submission and the Return key both end here and share one coordinator. The
// pick or submission may delete the container, so a caller must check that it still exists before
// going on.
FilterableReturnAction FilterableListContainerBase::triggerSingleReturn(bool focused)
{
    const bool allowPick = FilterableListLogic::shouldAllowReturnPick(m_highlightActive, m_query) && m_activeIndex >= 0
        && m_activeIndex < m_count && isVisibleItemEnabled(m_activeIndex);
    FilterableReturnInputs in;
    in.hasSubmitQuery = bool(m_config.onSubmitQuery);
    in.isSearchPending = m_config.isSearchPending || m_config.isLoading;
    in.queryChangedSinceLastSubmit = normalizedQuery() != m_lastSubmittedQuery;
    in.highlightActive = m_highlightActive;
    in.isListOrFilterFocused = focused;
    in.activeIndex = m_activeIndex;
    in.itemCount = m_count;
    in.allowPick = allowPick;
    const double now = double(m_clock->uptimeMs()) / 1000.0;
    std::function<void()> submit;
    if (m_config.onSubmitQuery) {
        submit = [this, onSubmit = m_config.onSubmitQuery] {
            m_lastSubmittedQuery = normalizedQuery();
            onSubmit(); // may close this view: nothing of it is used afterwards
        };
    }
    return m_coordinator.trigger(in, now, submit, [this](qsizetype i) { return pickVisibleItem(i); });
}

bool FilterableListContainerBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::KeyPress && m_keyboard) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const std::optional<FilterableKeyboardNavigationModifier::Key> key = FilterableKeyboardNavigationModifier::keyOf(keyEvent);
        if (!key) return false;
        bool handled = false;
        QPointer<FilterableListContainerBase> self(this);
        guarded("key handling", [&] { handled = m_keyboard->handle(*key); });
        // The container is gone, so the event is reported as handled to stop its delivery to it.
        if (!self) return true;
        // Runs for unhandled list keys too, and in a guard of its own, so a key handler that
        // throws does not skip it.
        guarded("update", [&] { reconcile(); });
        if (handled) {
            keyEvent->accept();
            return true;
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void FilterableListContainerBase::reconcile()
{
    // A callback that calls back in returns here; a query it stores during the rounds below is
    // picked up by the next one.
    if (!m_initialized || m_reconciling) return;
    m_reconciling = true;
    bool queryMoved = false;
    // If typing "a" cuts 10 rows to 3, round one recomputes the sections, drops the highlight,
    // chooses a start row, records the use and clamps the index; round two finds no change and
    // stops. The limit of 8 ends the loop even if callbacks keep changing the query.
    for (int round = 0; round < 8; ++round) {
        bool changed = false;
        if (m_query != m_reactedQuery) {
            m_reactedQuery = m_query;
            queryMoved = true;
            m_count = recomputeSections(m_query);
            m_sectionsDirty = true;
            m_highlightActive = false;
            if (!normalizedQuery().isEmpty()) {
                m_activeIndex = initialIndex(false);
                FilterableListLogic::recordFilterUsed(m_count, m_config.recorder);
            } else {
                m_activeIndex = initialIndex(true);
            }
            changed = true;
        }
        if (m_count != m_reactedCount) {
            m_reactedCount = m_count;
            m_activeIndex = FilterableListLogic::clampedEnabledIndex(m_activeIndex, enabledFlags());
            changed = true;
        }
        if (!changed) break;
    }
    // While the user types, the bar already holds this text and is not written to. The copy serves
    // changes made elsewhere, by Escape, setQuery or the empty state.
    if (m_searchBar && m_searchBar->query() != m_query) m_searchBar->setQuery(m_query);
    render();
    if (m_activeIndex != m_reactedActive) {
        m_reactedActive = m_activeIndex;
        // Scrolling comes after render because the item's row must already be in the model.
        if (shouldShowHighlight() && m_activeIndex >= 0 && m_activeIndex < m_count) m_body->scrollToItem(m_activeIndex);
    }
    m_reconciling = false;
    // Emitted last, with m_reconciling already false, so a slot that calls setItems or setQuery
    // gets a full update of its own.
    if (queryMoved) Q_EMIT queryChanged(m_query);
}

void FilterableListContainerBase::render()
{
    // Rows are redrawn on every update: the highlight, the caller's check
    // marks and enabled flags may all have moved.
    if (!m_sectionsDirty) {
        // This path keeps the block widgets and their state, whereas setContent below has them
        // built anew.
        m_body->refreshRows();
        m_rowsDirty = false;
        return;
    }
    FilterableBodyContent content;
    describeSections(content);
    // Sections without items do not count as empty while the query is blank and
    // showsEmptySectionsWhenNotFiltering is on. Once a filter text is entered, the same count of 0
    // does.
    m_isEmpty = m_count == 0
        && !(normalizedQuery().isEmpty() && m_config.showsEmptySectionsWhenNotFiltering && !content.sections.isEmpty());
    content.isEmpty = m_isEmpty;
    content.isLoading = m_config.isLoading;
    content.loadingMessage = m_config.loadingMessage;
    content.hasTop = bool(m_config.topContent);
    content.hasBottom = bool(m_config.bottomContent);
    m_body->setContent(content, rowsSource());
    m_sectionsDirty = false;
    m_rowsDirty = false;
}

} // namespace tolvane
