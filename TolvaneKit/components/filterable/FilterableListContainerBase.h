#pragma once
// The item-independent half of `FilterableListContainer`: the query, the active
// row and its highlight, the submitted query, the search focus, the Return
// de-duplication and the child views (search bar, sub-header, divider, body).
//
// State changes are made by handlers (keys, typing, clicks, caller calls) and
// the reactions to them (query changed, number of visible items changed,
// active row changed) run once the handler is done, as one update.

#include "TolvaneKit/components/filterable/FilterableListStyle.h"
#include "TolvaneKit/components/filterable/FilterableRecorder.h"
#include "TolvaneKit/components/filterable/FilterableReturnCoordinator.h"
#include "TolvaneKit/components/filterable/FilterableRowsModel.h"
#include "TolvaneKit/components/filterable/FilterableSearchBarStyle.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;
class FilterableKeyboardNavigationModifier;
class FilterableListBody;
class FilterableSearchBar;
struct FilterableBodyContent;

class FilterableListContainerBase : public QWidget {
    Q_OBJECT
public:
    /// The settings that do not depend on the item type.
    struct Config {
        QString prompt;
        bool autoFocusOnDesktop = true;
        QString emptyMessage;
        QString initialQuery;
        bool compactSearch = false;
        FilterableSearchBarStyle searchBarStyle = FilterableSearchBarStyle::standard;
        bool isSearchDisabled = false;
        bool showsSearchBar = true;
        bool isSearchPending = false;
        bool wrapRowInButton = true;
        bool usePlainRowButtonStyle = true;
        bool showsHoverHighlight = false;
        bool scrollBounceBasedOnSize = false;
        bool usesScrollView = true;
        bool showsEmptySectionsWhenNotFiltering = false;
        FilterableListStyle listStyle = FilterableListStyle::scroll;
        int rowSpacing = 0;
        int contentHorizontalPadding = 0;
        bool showsDivider = false;
        bool showsSectionDividers = false;
        std::optional<QFont> sectionHeaderFont;
        std::optional<QColor> sectionHeaderColor;
        int sectionHeaderTopPadding = 12;
        bool isLoading = false;
        QString loadingMessage;
        std::optional<QString> emptyCollectionMessage;
        QString searchAccessibilityIdentifier = QStringLiteral("filterable-picker-search");
        QString listAccessibilityIdentifier;
        std::function<QString(const QString&)> sectionHeaderAccessibilityIdentifier;
        std::function<QWidget*()> subHeader;
        std::function<QWidget*()> topContent;
        std::function<QWidget*()> sectionDivider;
        std::function<QWidget*()> bottomContent;
        std::function<void()> onSubmitQuery;
        std::function<void()> onClearQuery;
        bool hasOnPick = false;
        bool hasSectionTopContent = false;
        FilterableRecorder recorder;
        Clock* clock = nullptr;
    };

    ~FilterableListContainerBase() override;

    QString query() const { return m_query; }
    /// Writes the query as the caller's own binding would; the reactions follow.
    void setQuery(const QString& query);
    qsizetype activeIndex() const { return m_activeIndex; }
    bool highlightActive() const { return m_highlightActive; }
    QString lastSubmittedQuery() const { return m_lastSubmittedQuery; }
    bool searchHasFocus() const { return m_searchHasFocus; }
    bool isListOrFilterFocused() const;
    /// The highlight shows: the owner moved it, or the query is not blank.
    bool shouldShowHighlight() const;
    qsizetype visibleItemCount() const { return m_count; }
    bool isShowingEmptyState() const { return m_isEmpty; }

    void setIsSearchPending(bool pending);
    void setIsLoading(bool loading);
    void setEmptyCollectionMessage(std::optional<QString> message);
    /// Shows or hides the bottom block; the caller's factory makes it.
    void setBottomContent(std::function<QWidget*()> bottomContent);

    FilterableSearchBar* searchBar() const { return m_searchBar; }
    FilterableListBody* body() const { return m_body; }
    FilterableKeyboardNavigationModifier* keyboardNavigation() const { return m_keyboard; }
    const FilterableReturnCoordinator& returnCoordinator() const { return m_coordinator; }

Q_SIGNALS:
    /// The query changed (typing, clearing, Escape or `setQuery`).
    void queryChanged(const QString& query);

protected:
    explicit FilterableListContainerBase(Config config, QWidget* parent);

    /// Builds the child views and the first sections. Called once by the
    /// item-typed container at the end of its constructor.
    void initialize();

    // What the item-typed container answers.
    /// Works out the sections for `query` (untrimmed) and keeps them; returns
    /// the number of visible items.
    virtual qsizetype recomputeSections(const QString& query) = 0;
    virtual void describeSections(FilterableBodyContent& content) const = 0;
    virtual const FilterableRowsModel::Source* rowsSource() const = 0;
    virtual bool isVisibleItemEnabled(qsizetype flatIndex) const = 0;
    /// The initial active row, with or without the caller's selection.
    virtual qsizetype initialIndex(bool useSelection) const = 0;
    /// The selection names a visible, enabled item.
    virtual bool selectionIsVisibleAndEnabled() const = 0;
    /// Picks the visible item at `flatIndex`; false when it cannot be picked.
    virtual bool pickVisibleItem(qsizetype flatIndex) = 0;
    virtual QWidget* makeSectionTopContent(qsizetype section) = 0;

    // For the item-typed container.
    const Config& config() const { return m_config; }
    void selectionChanged();
    void itemsChanged();
    void refreshRowContents();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void appear();
    void resetFilterState();
    void clearFromEmptyState();
    FilterableReturnAction triggerSingleReturn(bool isListOrFilterFocused);
    QList<bool> enabledFlags() const;
    QString normalizedQuery() const { return m_query.trimmed(); }

    /// Runs the reactions to what the last handler changed and redraws.
    void reconcile();
    void render();

    Config m_config;
    Clock* m_clock = nullptr;
    FilterableSearchBar* m_searchBar = nullptr;
    FilterableListBody* m_body = nullptr;
    FilterableKeyboardNavigationModifier* m_keyboard = nullptr;
    FilterableReturnCoordinator m_coordinator;

    QString m_query;
    QString m_lastSubmittedQuery;
    qsizetype m_activeIndex = 0;
    bool m_highlightActive = false;
    bool m_searchHasFocus = false;
    qsizetype m_count = 0;
    bool m_isEmpty = false;

    // What the reactions last saw.
    QString m_reactedQuery;
    qsizetype m_reactedCount = 0;
    qsizetype m_reactedActive = 0;
    bool m_sectionsDirty = true;
    bool m_rowsDirty = false;
    bool m_reconciling = false;
    bool m_everShown = false;
    bool m_onScreen = false;
    bool m_initialized = false;
};

} // namespace tolvane
