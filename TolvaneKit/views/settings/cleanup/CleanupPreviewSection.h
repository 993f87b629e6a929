#pragma once
// "Clean up now": the previewed clean-up of the "Cleanup & retention" pane.
// "Preview cleanup" asks the server for a preview; while one is shown, the
// counts line, "Select all eligible" and "Clear", the rows with their
// Delete / "Skip this time" choice, the confirmation, the destructive
// "Delete N helpers" button (enabled only when confirmed, something is
// chosen and nothing is saving) and the start of the server's approval
// digest. Reads and writes `CleanupRetentionStore`. Main thread.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QCheckBox;
class QLabel;
class QListView;
class QPushButton;

namespace tolvane {

class CleanupPreviewDelegate;
class CleanupPreviewModel;
class CleanupRetentionStore;
class TNPillButton;

class CleanupPreviewSection final : public QWidget {
    Q_OBJECT
public:
    explicit CleanupPreviewSection(CleanupRetentionStore* store, QWidget* parent = nullptr);

    QListView* rowsView() const { return m_rows; }
    CleanupPreviewModel* rowsModel() const { return m_model; }
    CleanupPreviewDelegate* rowsDelegate() const { return m_delegate; }

    /// Follows the store (the pane calls it on every change).
    void refresh();

private:
    void fitRows();

    QPointer<CleanupRetentionStore> m_store;
    QPushButton* m_preview;
    QWidget* m_body;
    QLabel* m_firstNotice;
    QLabel* m_counts;
    QPushButton* m_selectAll;
    QPushButton* m_clear;
    QListView* m_rows;
    CleanupPreviewModel* m_model;
    CleanupPreviewDelegate* m_delegate;
    QCheckBox* m_confirm;
    TNPillButton* m_apply;
    QLabel* m_digest;
    quint64 m_shownGeneration = 0;
    bool m_wasSaving = false;
};

} // namespace tolvane
