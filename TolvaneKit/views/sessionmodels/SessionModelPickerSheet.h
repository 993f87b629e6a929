#pragma once
// The model picker of a running session, over a `SessionModelStore` its host
// owns. Embedded mode (`embedded` true) is a widget inside the session
// information sheet: it reloads the catalogue each time it is shown, lists the
// current model under "Selected", and ends with a footer (switch status,
// "Try again", "Open terminal", "Refresh models") and the effort row; a pick
// keeps it open. Sheet mode is the frame of a `SheetWindow` ("Model", "Done",
// at least 420 x 520): it loads once when shown, opens the current model's
// provider group, and asks to be dismissed (`dismissRequested`) before a
// pick's switch starts.
//
// The search field filters favourites, recent models and provider groups
// (`SessionModelPickerContent`); Down and Up move a highlight through the
// visible models, Return picks the highlighted one (a second Return within
// 0.05 s on the store's clock is ignored), Escape clears the query. The list
// is one model/view list that paints only the rows on screen.

#include "TolvaneKit/components/filterable/FilterableRecorder.h"
#include "TolvaneKit/components/filterable/FilterableReturnAction.h"
#include "TolvaneKit/components/filterable/FilterableReturnCoordinator.h"
#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/models/sessionmodels/SessionModelPickerContent.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;

namespace tolvane {

class FilterableKeyboardNavigationModifier;
class FilterableSearchBar;
class SessionModelEffortRow;
class SessionModelListModel;
class SessionModelListView;
class SessionModelStore;

class SessionModelPickerSheet final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        /// The host can open the session's terminal (`openTerminalRequested`).
        bool hasOpenTerminal = false;
        FilterableRecorder recorder = FilterableRecorder::shared();
    };

    static constexpr int minimumSheetWidth = 420;
    static constexpr int minimumSheetHeight = 520;
    /// The persisted open state of the embedded Favorites section.
    static inline const QString favoritesExpandedKey = QStringLiteral("session-model-favorites-expanded");

    SessionModelPickerSheet(SessionModelStore& store, SessionConversationTarget target, bool embedded, Options options,
                            QWidget* parent = nullptr);
    ~SessionModelPickerSheet() override;

    bool isEmbedded() const { return m_embedded; }
    const SessionConversationTarget& target() const { return m_target; }
    SessionModelStore& store() const { return m_store; }

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    qsizetype activeIndex() const { return m_activeIndex; }
    bool highlightActive() const { return m_highlightActive; }
    const QSet<QString>& expanded() const { return m_expanded; }
    QList<SessionModelOption> visibleModels() const { return m_resolved.visibleModels; }
    std::optional<QString> highlightedID() const;

    FilterableSearchBar* searchBar() const { return m_search; }
    SessionModelListView* list() const { return m_list; }
    SessionModelEffortRow* effortRow() const { return m_effort; }
    FilterableKeyboardNavigationModifier* keyboard() const { return m_keyboard; }

    /// The Return rule (both the field's submit and the list's key come here).
    FilterableReturnAction triggerSingleReturn(bool isListOrFilterFocused);

    /// The Favorites section's open state (true until the owner closes it).
    static bool favoritesExpanded();
    static void setFavoritesExpanded(bool open);

Q_SIGNALS:
    /// Sheet mode: "Done", or a pick that is about to switch.
    void dismissRequested();
    void openTerminalRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void refreshChrome();
    void pick(const QString& modelId);
    void setActiveIndex(qsizetype index);
    void setHighlightActive(bool active);
    void toggleSection(const QString& key);
    void clearQuery();
    void loadForSheet();

    SessionModelStore& m_store;
    /// The host may destroy the store first (a closing window): nothing reads it then.
    QPointer<SessionModelStore> m_storeAlive;
    SessionConversationTarget m_target;
    bool m_embedded;
    Options m_options;

    QString m_query;
    QSet<QString> m_expanded;
    qsizetype m_activeIndex = 0;
    bool m_highlightActive = false;
    bool m_searchHasFocus = false;
    FilterableReturnCoordinator m_coordinator;
    SessionModelPickerContent::Resolved m_resolved;

    QWidget* m_sheetHeader = nullptr;
    FilterableSearchBar* m_search;
    QLabel* m_stateError;
    QLabel* m_favoriteError;
    SessionModelListModel* m_model;
    SessionModelListView* m_list;
    QLabel* m_reason;
    QWidget* m_retry;
    QWidget* m_progress;
    QWidget* m_footer = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_tryAgain = nullptr;
    QPushButton* m_openTerminal = nullptr;
    QPushButton* m_refresh = nullptr;
    SessionModelEffortRow* m_effort;
    FilterableKeyboardNavigationModifier* m_keyboard;
};

} // namespace tolvane
