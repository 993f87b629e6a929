#pragma once
// The state and operations of the "Cleanup & retention" settings pane: the
// clean-up policy, the review queue (keep, back up and delete) and the
// previewed clean-up that the owner approves with the server's digest.
//
// `load()` reads the policy, then a preview (a failed policy read stops
// there); each preview is prepared into the displayed rows, the review rows
// and the counts (models/cleanup/CleanupPreparation). Turning a switch only
// saves: the switch follows the policy the server answers. Keep, delete,
// preview and apply share the one busy flag `saving`, which stays set until
// the reload that follows them ends. A request cut short because the store
// went away is neither shown nor reported; every other failure is shown and
// reported under its area. Main thread.

#include "TolvaneKit/models/cleanup/CleanupPreparation.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <optional>

namespace tolvane {

class ErrorOutbox;

class CleanupRetentionStore final : public QObject {
    Q_OBJECT
public:
    CleanupRetentionStore(APIClient client, ErrorOutbox* errors, QObject* parent = nullptr);

    const CleanupPolicy& policy() const { return m_policy; }
    const std::optional<CleanupPreview>& report() const { return m_report; }
    const QList<CleanupAgent>& reviewRows() const { return m_prepared.reviewRows; }
    const QList<CleanupAgent>& sortedPreviewRows() const { return m_prepared.sortedPreviewRows; }
    qint64 ambiguousCount() const { return m_prepared.ambiguousCount; }
    const QStringList& eligibleIds() const { return m_prepared.eligibleIds; }
    const CleanupChoices& choices() const { return m_choices; }
    qint64 chosenCount() const { return m_chosenCount; }
    /// The ids an apply would send now.
    QStringList chosenIds() const { return CleanupPreparation::chosenIds(m_report, m_choices); }
    /// The choice the row shows (Delete = true).
    bool choiceOf(const CleanupAgent& row) const { return CleanupPreparation::isChosen(row, m_choices); }
    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    bool confirmed() const { return m_confirmed; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& status() const { return m_status; }
    /// The row whose delete confirmation is open.
    const std::optional<CleanupAgent>& deleteRow() const { return m_deleteRow; }
    /// The result text under a review row, by row id.
    const QHash<QString, QString>& rowStatuses() const { return m_rowStatuses; }
    /// Grows each time the displayed rows are replaced (a new preview, or none).
    quint64 previewGeneration() const { return m_previewGeneration; }

    /// Reads the policy, then a preview ("Reload", the retry, the pane's appearance).
    void load();
    /// Saves the fields of one control: a switch (`autoApply` or
    /// `showAutomation`) or "Save retention" (`retention`: both steppers).
    void savePolicy(std::optional<bool> autoApply, std::optional<bool> showAutomation, bool retention);
    /// Stepper edits of the local policy, kept within 0…3650; nothing is sent.
    void setRetentionDays(qint64 days);
    void setParentGoneHours(qint64 hours);

    /// Pins the helper on the server, reloads, then shows "Kept." under it.
    void keep(const CleanupAgent& row);
    /// Opens the delete confirmation for the row ("Delete now…").
    void askToDelete(const CleanupAgent& row);
    /// "Cancel" or any dismissal: sends nothing.
    void cancelDelete();
    /// "Back up and delete": the row whose confirmation is open, if any.
    void confirmDelete();
    /// The outcome of "Open parent": none clears the row's text.
    void setRowStatus(const QString& id, const std::optional<QString>& text);

    /// "Preview cleanup": a fresh preview with default choices and no confirmation.
    void loadPreview();
    /// The owner's choice for one row (Delete = true).
    void setChoice(const QString& id, bool remove);
    void selectAllEligible();
    void clearChoices();
    void setConfirmed(bool confirmed);
    /// Sends the chosen ids with the preview's digest.
    void applyCleanup();

    /// What a load does with the server's preview: keeps it and prepares
    /// the displayed rows, the review rows and the counts (choices stay).
    void takePreview(CleanupPreview preview);

    static constexpr qint64 maxStepperValue = 3650;

Q_SIGNALS:
    void changed();
    /// Choices changed for these row ids only (the rest of the state is as it was).
    void choicesChanged(const QStringList& ids);

private:
    QCoro::Task<void> loadAll(CancellationToken token);
    void recountChoices();
    void report(const QString& area, const std::exception_ptr& error);
    void deleteSaved(CleanupAgent row);

    APIClient m_client;
    ErrorOutbox* m_errors;
    CleanupPolicy m_policy;
    std::optional<CleanupPreview> m_report;
    CleanupPrepared m_prepared;
    CleanupChoices m_choices;
    qint64 m_chosenCount = 0;
    bool m_loading = true;
    bool m_saving = false;
    bool m_confirmed = false;
    std::optional<QString> m_error;
    std::optional<QString> m_status;
    std::optional<CleanupAgent> m_deleteRow;
    QHash<QString, QString> m_rowStatuses;
    quint64 m_previewGeneration = 0;
};

} // namespace tolvane
