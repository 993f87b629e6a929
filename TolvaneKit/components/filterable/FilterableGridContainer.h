/*
 * Keeps a search bar, a no-matches message and the caller's tiles in step with one query and one
 * active index. Typing, keys and setQuery() change that state and then reach reconcile(), which
 * compares it with what was last reacted to, corrects index and highlight, updates the bar and
 * renders. The item list is not stored: visible() asks the caller again each time. Picking may
 * destroy the grid, so the paths that pick check for that before touching it again.
 */
#pragma once
// The searchable frame around a grid of tiles: a search bar on top and, below
// it, the caller's tiles or a no-matches message. It owns the query, the
// keyboard highlight and Return; the caller filters (`items` answers the
// visible items for a query) and lays out the tiles in its own widget,
// updated through `content` with the query, the visible items and the
// highlighted item's identity.

#include "TolvaneKit/components/filterable/FilterableKeyboardNavigationModifier.h"
#include "TolvaneKit/components/filterable/FilterableListLogic.h"
#include "TolvaneKit/components/filterable/FilterableNoMatchesView.h"
#include "TolvaneKit/components/filterable/FilterableReturnCoordinator.h"
#include "TolvaneKit/components/filterable/FilterableSearch.h"
#include "TolvaneKit/components/filterable/FilterableSearchBar.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <type_traits>

namespace tolvane {

// `Item` needs a public `id` that can be compared for equality. Qt's meta-object compiler does not
// support class templates, so the grid reports through the callbacks in Options instead of signals
// of its own.
template <class Item> class FilterableGridContainer final : public QWidget {
public:
    using ID = std::remove_cvref_t<decltype(std::declval<const Item&>().id)>;

    struct Options {
        QString prompt;
        bool autoFocusOnDesktop = true;
        bool compactSearch = false;
        FilterableSearchBarStyle searchBarStyle = FilterableSearchBarStyle::standard;
        QString emptyMessage;
        QString searchAccessibilityIdentifier = QStringLiteral("filterable-picker-search");
        int searchHorizontalPadding = 0;
        int spacing = 8;
        // Sets the starting index, both at first and whenever a filter is removed.
        std::optional<ID> selectedID;
        /// The items to show for a query, in display order.
        std::function<QList<Item>(const QString&)> items;
        /// The caller's own test whether anything matches; empty: a visible item.
        std::function<bool(const QString&, const QList<Item>&)> hasAnyMatch;
        /// The match count reported to telemetry; empty: the visible items.
        std::function<qsizetype(const QString&, const QList<Item>&)> matchCount;
        // May delete the grid.
        std::function<void(const Item&)> onPick;
        FilterableRecorder recorder = FilterableRecorder::shared();
        /// The caller's tile area, taken into the grid.
        QWidget* contentWidget = nullptr;
        /// Updates the tiles: query, visible items, highlighted identity.
        std::function<void(const QString&, const QList<Item>&, const std::optional<ID>&)> content;
        // Null means the system clock. The pointer is kept and not owned, so the clock must
        // outlive the grid.
        Clock* clock = nullptr;
    };

    explicit FilterableGridContainer(Options options, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_options(std::move(options))
        , m_clock(m_options.clock ? m_options.clock : Clock::system())
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(m_options.spacing);
        FilterableSearchBar::Options bar;
        bar.prompt = m_options.prompt;
        bar.autoFocusOnDesktop = m_options.autoFocusOnDesktop;
        bar.compact = m_options.compactSearch;
        bar.style = m_options.searchBarStyle;
        bar.searchAccessibilityIdentifier = m_options.searchAccessibilityIdentifier;
        bar.clearAccessibilityIdentifier = QStringLiteral("filterable-picker-clear");
        m_searchBar = new FilterableSearchBar(bar, this);
        m_searchBar->setContentsMargins(m_options.searchHorizontalPadding, 0, m_options.searchHorizontalPadding, 0);
        layout->addWidget(m_searchBar);
        m_noMatches = new FilterableNoMatchesView(m_options.emptyMessage, [this] { clearFromNoMatches(); }, this);
        layout->addWidget(m_noMatches);
        if (m_options.contentWidget) layout->addWidget(m_options.contentWidget, 1);
        // Focus given to the grid lands in the search field.
        setFocusProxy(m_searchBar->field());

        QObject::connect(m_searchBar, &FilterableSearchBar::queryChanged, this, [this](const QString& q) {
            guarded([&] {
                m_query = q;
                reconcile();
            });
        });
        QObject::connect(m_searchBar, &FilterableSearchBar::cleared, this, [this] {
            guarded([&] {
                // The index is found in the unfiltered list, because that is the list a cleared
                // bar shows.
                resetState(visibleFor(QString()));
                reconcile();
            });
        });
        QObject::connect(m_searchBar, &FilterableSearchBar::submitted, this, [this] {
            guarded([&] {
                // The pick may delete the grid, so reconcile() runs only if it still exists.
                QPointer<FilterableGridContainer> self(this);
                triggerSingleReturn(visible(), m_searchHasFocus);
                if (self) reconcile();
            });
        });
        QObject::connect(m_searchBar, &FilterableSearchBar::focusChanged, this, [this](bool f) { m_searchHasFocus = f; });

        // The navigation gets read and write access to the grid's own query, index and highlight.
        // Its inputs come from a function, so each request sees the current items and focus.
        m_keyboard = new FilterableKeyboardNavigationModifier({[this] { return m_query; }, [this](const QString& q) { m_query = q; }},
            {[this] { return m_activeIndex; }, [this](const qsizetype& i) { m_activeIndex = i; }},
            {[this] { return m_highlightActive; }, [this](const bool& on) { m_highlightActive = on; }},
            [this] {
                const QList<Item> v = visible();
                return FilterableKeyboardNavigationModifier::Inputs{v.size(), std::nullopt, m_searchHasFocus, activateCurrentOnFirstArrow(v)};
            },
            [this] { resetState(visibleFor(QString())); },
            [this](qsizetype) { return !triggerSingleReturn(visible(), m_searchHasFocus).isIgnore(); }, this);
        // The grid filters its own events, so key presses sent to it reach eventFilter() before
        // its normal key handling.
        installEventFilter(this);

        const QList<Item> v = visible();
        // Recording the starting state as already reacted to keeps the first reconcile() from
        // taking it for a change. The caller's `items` and `content` already run here, during
        // construction.
        m_reactedQuery = m_query;
        m_reactedCount = v.size();
        m_activeIndex = initialIndex(v);
        render(v);
    }

    ~FilterableGridContainer() override
    {
        // Children close after this object's members are gone: no more callbacks.
        QObject::disconnect(m_searchBar, nullptr, this, nullptr);
        removeEventFilter(this);
        m_alive = false;
    }

    QString query() const { return m_query; }
    // Setting the same query again renders anew but neither moves the index to the first match nor
    // records a filter use.
    void setQuery(const QString& q)
    {
        m_query = q;
        reconcile();
    }
    qsizetype activeIndex() const { return m_activeIndex; }
    bool highlightActive() const { return m_highlightActive; }
    bool isShowingNoMatches() const { return !m_noMatches->isHidden(); }
    FilterableSearchBar* searchBar() const { return m_searchBar; }
    FilterableNoMatchesView* noMatchesView() const { return m_noMatches; }
    /// The caller's items changed.
    void refresh() { reconcile(); }

    /// The identity of the highlighted tile, if any.
    std::optional<ID> highlightedID() const { return highlightedIDOf(visible()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == this && event->type() == QEvent::KeyPress) {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            const auto key = FilterableKeyboardNavigationModifier::keyOf(keyEvent);
            // Keys the navigation does not know go on to normal handling.
            if (!key) return false;
            bool handled = false;
            QPointer<FilterableGridContainer> self(this);
            guarded([&] { handled = m_keyboard->handle(*key); });
            // The key may have picked an item and so deleted the grid; returning true stops Qt
            // from delivering the event to it.
            if (!self) return true;
            // Runs for unhandled keys too, since the navigation writes straight to the fields and
            // does not render.
            guarded([&] { reconcile(); });
            if (handled) keyEvent->accept();
            return handled;
        }
        return QWidget::eventFilter(watched, event);
    }

    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // Spontaneous events come from the window system, for instance when a minimised window is
        // restored; they leave query and index as they were.
        if (event->spontaneous()) return;
        guarded([&] {
            m_activeIndex = initialIndex(visible());
            reconcile();
        });
    }

    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        if (event->spontaneous() || !m_alive) return;
        // Leaving the screen empties the query. The reactions (and the
        // caller's callbacks) wait for the next appearance: a grid that hides
        // because its window is being destroyed must not call its caller.
        m_query.clear();
        m_highlightActive = false;
        m_searchBar->setQuery(QString());
    }

private:
    // Logs a std::exception instead of letting it pass into Qt's event handling; other exception
    // types still pass. It is static and touches no member after `f`, which may have deleted the
    // grid.
    template <class F> static void guarded(F&& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            Log::failure(QStringLiteral("filterable grid failed: %1").arg(QString::fromUtf8(e.what())));
        }
    }

    QList<Item> visibleFor(const QString& q) const { return m_options.items ? m_options.items(q) : QList<Item>(); }
    QList<Item> visible() const { return visibleFor(m_query); }

    qsizetype initialIndex(const QList<Item>& v) const { return FilterableListLogic::resolvedInitialIndex(v, m_options.selectedID); }

    // While filtering, the active tile is marked even without arrow keys, so the first match
    // stands out as the user types.
    bool shouldShowHighlight() const { return m_highlightActive || FilterableSearch::isFiltering(m_query); }

    std::optional<ID> highlightedIDOf(const QList<Item>& v) const
    {
        // The index can point past a list that has since shrunk: index 4 with 3 items gives no
        // identity.
        if (!shouldShowHighlight() || m_activeIndex < 0 || m_activeIndex >= v.size()) return std::nullopt;
        return v.at(m_activeIndex).id;
    }

    // True when the selected item is visible but not highlighted. With b selected among a, b and c
    // and no highlight the answer is true; once b is highlighted, or filtered out, it is false.
    // With nothing selected it is false as well.
    bool activateCurrentOnFirstArrow(const QList<Item>& v) const
    {
        if (highlightedIDOf(v) == m_options.selectedID) return false;
        for (const Item& item : v)
            if (m_options.selectedID && item.id == *m_options.selectedID) return true;
        return false;
    }

    // `v` must be the list shown next, since the index refers to positions in it.
    void resetState(const QList<Item>& v)
    {
        m_activeIndex = initialIndex(v);
        m_highlightActive = false;
    }

    void clearFromNoMatches()
    {
        guarded([&] {
            // Emptied before reconcile(), which then copies the blank query into the bar.
            m_query.clear();
            resetState(visibleFor(QString()));
            reconcile();
        });
    }

    FilterableReturnAction triggerSingleReturn(const QList<Item>& v, bool focused)
    {
        FilterableReturnInputs in;
        in.highlightActive = m_highlightActive;
        in.isListOrFilterFocused = focused;
        in.activeIndex = m_activeIndex;
        in.itemCount = v.size();
        // Whether Return may pick depends on the highlight and the query, not on focus, which is
        // passed separately.
        in.allowPick = FilterableListLogic::shouldAllowReturnPick(m_highlightActive, m_query);
        // Milliseconds to seconds: 1500 becomes 1.5.
        const double now = double(m_clock->uptimeMs()) / 1000.0;
        // Callback and items are captured by value, so they stay valid if the pick deletes the
        // grid and its options.
        const std::function<void(const Item&)> onPick = m_options.onPick;
        return m_coordinator.trigger(in, now, {}, [onPick, v](qsizetype i) {
            if (!onPick || i < 0 || i >= v.size()) return false;
            onPick(v.at(i)); // may close this grid: nothing of it is used afterwards
            return true;
        });
    }

    void reconcile()
    {
        // Updating the bar or calling the caller's functions can lead back here; the nested call
        // returns and leaves the work to the outer one.
        if (m_reconciling) return;
        m_reconciling = true;
        QList<Item> v = visible();
        // Compared with the last query reacted to, so a use of the filter is recorded once per
        // change and not on each refresh or key press.
        if (m_query != m_reactedQuery) {
            m_reactedQuery = m_query;
            m_highlightActive = false;
            if (FilterableSearch::isFiltering(m_query)) {
                // A new filter starts at its first match; the old position means nothing in the
                // new list.
                m_activeIndex = 0;
                const qsizetype count = m_options.matchCount ? m_options.matchCount(m_query, v) : v.size();
                FilterableListLogic::recordFilterUsed(count, m_options.recorder);
            } else {
                m_activeIndex = initialIndex(v);
            }
        }
        // Covers refresh() with an unchanged query, where removed tiles could leave the index
        // beyond the end. If the count stays the same, the index keeps its position even when the
        // items differ.
        if (v.size() != m_reactedCount) {
            m_reactedCount = v.size();
            m_activeIndex = FilterableListLogic::clampedIndex(m_activeIndex, v.size());
        }
        if (m_searchBar->query() != m_query) m_searchBar->setQuery(m_query);
        render(v);
        m_reconciling = false;
    }

    void render(const QList<Item>& v)
    {
        // An empty list without a filter does not count as no matches. A caller's `hasAnyMatch`
        // overrules the list, so the message can appear although `v` holds items.
        const bool noMatches = FilterableSearch::isFiltering(m_query)
            && (m_options.hasAnyMatch ? !m_options.hasAnyMatch(m_query, v) : v.isEmpty());
        m_noMatches->setHidden(!noMatches);
        if (m_options.contentWidget) m_options.contentWidget->setHidden(noMatches);
        // Hidden tiles are not updated; they get fresh data the next time something matches.
        if (!noMatches && m_options.content) m_options.content(m_query, v, highlightedIDOf(v));
    }

    Options m_options;
    Clock* m_clock = nullptr;
    FilterableSearchBar* m_searchBar = nullptr;
    FilterableNoMatchesView* m_noMatches = nullptr;
    FilterableKeyboardNavigationModifier* m_keyboard = nullptr;
    FilterableReturnCoordinator m_coordinator;
    QString m_query;
    qsizetype m_activeIndex = 0;
    bool m_highlightActive = false;
    // Follows the bar's focusChanged signal and is passed on with Return and the keyboard inputs.
    bool m_searchHasFocus = false;
    // The query and the item count that reconcile() last dealt with; a difference from the current
    // ones is what triggers its reactions.
    QString m_reactedQuery;
    qsizetype m_reactedCount = 0;
    bool m_reconciling = false;
    bool m_alive = true;
};

} // namespace tolvane
