#pragma once
// The model field of the new-session sheet: one full-width line naming the
// chosen model ("Default: …" for the CLI's own choice) that opens a chooser
// sheet ("Model", "Done") with "Search models", "Refresh models", the error
// line, "Loading models…", the default row and the hosted models of the CLI on
// the machine in sections. The selection belongs to the caller: it is cleared
// whenever the source, machine or CLI changes (also the first time), set by a
// row, cleared by the default row, and for "junie" filled with the first
// model when empty. Overlapping loads are ordered by a generation: only the
// newest may write the catalogue, the error or the selection. A disconnected
// machine gets its text at once and no request; refresh=1 is sent only by
// "Refresh models".

#include "TolvaneKit/components/SheetWindow.h"
#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/sessionmodels/OpenRouterCatalog.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvane {

class ModelCatalogListView;
class ModelCatalogRows;

class ModelCatalogControl final : public QWidget {
    Q_OBJECT
public:
    explicit ModelCatalogControl(APIClient client, QWidget* parent = nullptr);
    ~ModelCatalogControl() override;

    /// Starts the load task of a new identity (source|machine|cli); the same
    /// identity again does nothing.
    void setInputs(const QString& source, const QString& machine, const QString& cli);
    /// "tolvane", "junie" or "cli" for a CLI key.
    static QString sourceFor(const QString& cli);

    const std::optional<QString>& selection() const { return m_selection; }
    void setSelection(std::optional<QString> selection);
    const std::optional<OpenRouterCatalog>& catalog() const { return m_catalog; }
    const std::optional<QString>& error() const { return m_error; }
    bool isLoading() const { return m_loading; }
    QString currentLabel() const;
    /// The models the chooser lists for the query.
    QList<OpenRouterModel> filteredModels() const;

    QPushButton* collapsedLine() const { return m_line; }
    /// Opens the chooser sheet (the collapsed line's press).
    void present();
    SheetWindow* chooser() const { return m_sheet.data(); }
    /// "Refresh models": a load with refresh=1 in a task of its own.
    void refresh();

Q_SIGNALS:
    void selectionChanged();
    void catalogChanged();

private:
    QCoro::Task<void> load(bool refresh, CancellationToken token);
    void refreshLine();
    void refreshChooser();
    void close();
    void choose(std::optional<QString> selection);

    APIClient m_client;
    QString m_source;
    QString m_machine;
    QString m_cli;
    bool m_hasInputs = false;
    std::optional<OpenRouterCatalog> m_catalog;
    std::optional<QString> m_error;
    std::optional<QString> m_selection;
    bool m_loading = false;
    qint64 m_generation = 0;
    QString m_query;
    CancellationToken m_loadTask;

    QPushButton* m_line;
    QPointer<SheetWindow> m_sheet;
    QLineEdit* m_search = nullptr;
    QPushButton* m_refresh = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_progress = nullptr;
    ModelCatalogRows* m_rows = nullptr;
    ModelCatalogListView* m_list = nullptr;
};

} // namespace tolvane
