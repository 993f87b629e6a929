#pragma once
// "Model that researches the CLI": the model used to research CLI commands,
// or "Best available (strongest enabled)" (the server's own pick), read from
// and saved to "/api/home/orchestration-models". Disabled until a read
// succeeded and while a save runs; the status line says "Saving…", "Saved."
// or the failure in red. Each failure is one settings failure report (area
// "cli-lookup-model"). The field carries the id "cli-lookup-model". Reads on
// every showing. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/helpermodels/HelperModelsResponse.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;

namespace tolvane {

class ErrorOutbox;
template <class Value> class FilterablePickerRow;
template <class Value> struct FilterableOption;

class CLILookupModelPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* path = "/api/home/orchestration-models";

    CLILookupModelPicker(APIClient client, ErrorOutbox* errors, QWidget* parent = nullptr);

    /// The automatic choice first, then one option per candidate.
    static QList<FilterableOption<QString>> lookupOptions(const QList<HelperModelRow>& choices);
    /// The id the field shows: the owner's choice, else the automatic one ("").
    static QString selection(const std::optional<HelperModelChoice>& current);

    const QList<HelperModelRow>& choices() const { return m_choices; }
    const std::optional<HelperModelChoice>& current() const { return m_current; }
    bool loaded() const { return m_loaded; }
    bool saving() const { return m_saving; }
    const std::optional<QString>& status() const { return m_status; }
    bool failed() const { return m_failed; }
    FilterablePickerRow<QString>* field() const { return m_field; }
    QLabel* statusLine() const { return m_statusLine; }

    QCoro::Task<void> load();
    QCoro::Task<void> save(QString id);

Q_SIGNALS:
    void stateChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshState();

    APIClient m_client;
    ErrorOutbox* m_errors;
    QList<HelperModelRow> m_choices;
    std::optional<HelperModelChoice> m_current;
    bool m_loaded = false;
    bool m_saving = false;
    std::optional<QString> m_status;
    bool m_failed = false;
    std::optional<CancellationToken> m_reading;
    FilterablePickerRow<QString>* m_field = nullptr;
    QLabel* m_statusLine = nullptr;
};

} // namespace tolvane
