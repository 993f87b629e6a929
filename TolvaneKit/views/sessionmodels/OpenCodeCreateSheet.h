#pragma once
// Starts a new OpenCode conversation on the home server: a filterable list of
// the hosted models the server offers for OpenCode ("OpenCode default" first),
// an optional title and a workspace ("/var/www/vhosts"). "Create" hands the
// trimmed workspace, the trimmed title (none when blank) and the chosen model
// (none for the default) to the caller's `create` once, reports the created
// conversation with `created` and asks to be closed; a failure keeps the sheet
// open with its text. Down/Up move a highlight through the filtered models and
// Return selects the highlighted one (a second Return within 0.05 s is
// ignored).

#include "TolvaneKit/components/filterable/FilterableRecorder.h"
#include "TolvaneKit/components/filterable/FilterableReturnCoordinator.h"
#include "TolvaneKit/models/OpenRouterModel.h"
#include "TolvaneKit/models/sessions/OpenCodeSession.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvane {

class Clock;
class FilterableSearchBar;
class FilterableKeyboardNavigationModifier;
class ModelCatalogListView;
class ModelCatalogRows;

class OpenCodeCreateSheet final : public QWidget {
    Q_OBJECT
public:
    using Create = std::function<QCoro::Task<OpenCodeSession>(QString workspace, std::optional<QString> title,
                                                               std::optional<QString> model)>;
    static inline const QString defaultWorkspace = QStringLiteral("/var/www/vhosts");

    OpenCodeCreateSheet(APIClient client, Create create, Clock* clock, QWidget* parent = nullptr,
                        FilterableRecorder recorder = FilterableRecorder::shared());
    ~OpenCodeCreateSheet() override;

    QList<OpenRouterModel> filteredModels() const;
    const std::optional<QString>& selectedModel() const { return m_selectedModel; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& modelError() const { return m_modelError; }
    bool isLoadingModels() const { return m_loadingModels; }
    bool isCreating() const { return m_creating; }
    qsizetype activeIndex() const { return m_activeIndex; }
    bool highlightActive() const { return m_highlightActive; }

    QLineEdit* workspaceField() const { return m_workspace; }
    QLineEdit* titleField() const { return m_title; }
    QPushButton* createButton() const { return m_createButton; }
    QPushButton* cancelButton() const { return m_cancel; }
    FilterableSearchBar* searchBar() const { return m_search; }
    ModelCatalogListView* list() const { return m_list; }

    void loadModels(bool refresh);
    void submit();
    FilterableReturnAction triggerSingleReturn(bool isListOrFilterFocused);

Q_SIGNALS:
    void created(const OpenCodeSession& session);
    /// "Cancel", or after a created conversation was reported.
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setQuery(const QString& query);
    void refresh();

    APIClient m_client;
    Create m_create;
    Clock* m_clock;
    FilterableRecorder m_recorder;
    QString m_query;
    qsizetype m_activeIndex = 0;
    bool m_highlightActive = false;
    bool m_searchHasFocus = false;
    FilterableReturnCoordinator m_coordinator;
    QList<OpenRouterModel> m_models;
    std::optional<QString> m_defaultModel;
    std::optional<QString> m_selectedModel;
    bool m_loadingModels = true;
    bool m_loadStarted = false;
    bool m_creating = false;
    std::optional<QString> m_error;
    std::optional<QString> m_modelError;
    qsizetype m_shownCount = -1;

    FilterableSearchBar* m_search;
    QPushButton* m_refresh;
    QLineEdit* m_title;
    QLineEdit* m_workspace;
    QLabel* m_modelStatus;
    QPushButton* m_retry;
    QLabel* m_count;
    ModelCatalogRows* m_rows;
    ModelCatalogListView* m_list;
    QLabel* m_errorLabel;
    QPushButton* m_cancel;
    QPushButton* m_createButton;
    FilterableKeyboardNavigationModifier* m_keyboard;
};

} // namespace tolvane
