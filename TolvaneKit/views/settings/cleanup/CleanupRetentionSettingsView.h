#pragma once
// The "Cleanup & retention" settings pane: how finished helpers are kept,
// reviewed, backed up and removed. Top to bottom: "Reload", the loading line
// (until a first policy arrives), the inline error with "Try again", the
// automatic clean-up switches, the retention steppers with "Save retention",
// the review queue (CleanupReviewSection), the previewed clean-up
// (CleanupPreviewSection) and the result line. A switch shows the saved
// policy; turning it only saves, and it moves when the server answers.
// Every policy control is disabled while the store loads or saves. Loads
// each time it is shown; everything lives in `CleanupRetentionStore`.

#include "TolvaneKit/views/settings/cleanup/CleanupReviewSection.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QPushButton;
class QSpinBox;

namespace tolvane {

class AccentSwitch;
class CleanupPreviewSection;
class CleanupRetentionStore;
class InlineSettingsError;

class CleanupRetentionSettingsView final : public QWidget {
    Q_OBJECT
public:
    /// `store` is owned by the view; `router` gives the window's link router for Open parent.
    explicit CleanupRetentionSettingsView(CleanupRetentionStore* store, CleanupReviewSection::RouterProvider router = {},
                                          QWidget* parent = nullptr);

    CleanupRetentionStore* store() const;
    CleanupReviewSection* reviewSection() const { return m_review; }
    CleanupPreviewSection* previewSection() const { return m_preview; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    QPointer<CleanupRetentionStore> m_store;
    QPushButton* m_reload;
    QLabel* m_loadingLine;
    InlineSettingsError* m_error;
    AccentSwitch* m_autoApply;
    QLabel* m_approvalCaption;
    QLabel* m_alwaysOnCaption;
    AccentSwitch* m_showAutomation;
    QSpinBox* m_retentionDays;
    QSpinBox* m_parentGoneHours;
    QPushButton* m_saveRetention;
    CleanupReviewSection* m_review;
    CleanupPreviewSection* m_preview;
    QLabel* m_status;
    bool m_refreshing = false;
};

} // namespace tolvane
