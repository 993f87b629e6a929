#pragma once
// The state and changes of the "Helper & default models" pane, all on one
// route, "/api/home/orchestration-models": a GET reads the whole state and
// every change is a PUT whose answer is again the whole state, which replaces
// the local copy. A reorder shows the new order at once (ranks 1…n, marked as
// the owner's) and puts the old rows back when the server refuses it.
//
// Loads carry a generation: an answer of a load that a newer load has
// overtaken is dropped, so overlapping loads keep the newer. Every failed
// request is reported under the area "helper-models" through the shared
// throttle. Work is tied to the store's life. Main thread.

#include "TolvaneKit/models/helpermodels/HelperModelsResponse.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>

#include <optional>

namespace tolvane {

class ErrorOutbox;
class InteractionRecorder;

class HelperModelsStore final : public QObject {
    Q_OBJECT
public:
    HelperModelsStore(APIClient client, ErrorOutbox* errors, InteractionRecorder* recorder, QObject* parent = nullptr);

    /// Every row of the last answer, all tiers, in answer order.
    const QList<HelperModelRow>& rows() const { return m_rows; }
    /// The "flash" rows in helper order: the list the pane shows.
    QList<HelperModelRow> flashRows() const;
    const std::optional<QList<HelperAddChoice>>& addChoices() const { return m_addChoices; }
    const QList<HelperUnavailableRow>& hidden() const { return m_hidden; }

    /// True from creation until the first load ends.
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    /// "Could not load models: …" of the last failed load.
    const std::optional<QString>& error() const { return m_error; }
    /// The one-line outcome of the last change.
    const std::optional<QString>& status() const { return m_status; }
    bool statusIsError() const { return m_statusIsError; }
    /// Whether an add request runs.
    bool adding() const { return m_adding; }

    void load();
    void setEnabled(const HelperModelRow& row, bool enabled);
    /// Ends with `addFinished`: no text on success, else the sheet's text.
    void add(const QString& cli, const QString& id, const std::optional<QString>& label);
    void remove(const HelperModelRow& row);
    /// Saves `flashRows` (the flash rows in their new order) as the order.
    void reorder(const QList<HelperModelRow>& flashRows);

Q_SIGNALS:
    void changed();
    void addFinished(std::optional<QString> failure);

private:
    void apply(const HelperModelsResponse& answer);
    void report(const std::exception_ptr& error);
    QCoro::Task<void> loadNow(CancellationToken token);

    APIClient m_client;
    ErrorOutbox* m_errors;
    InteractionRecorder* m_recorder;
    QList<HelperModelRow> m_rows;
    std::optional<QList<HelperAddChoice>> m_addChoices;
    QList<HelperUnavailableRow> m_hidden;
    bool m_loading = true;
    bool m_saving = false;
    bool m_adding = false;
    bool m_statusIsError = false;
    std::optional<QString> m_error;
    std::optional<QString> m_status;
    quint64 m_loadGeneration = 0;
};

} // namespace tolvane
