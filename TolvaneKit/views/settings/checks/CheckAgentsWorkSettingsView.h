#pragma once
// The "Check agents' work" settings pane: enforcement, the model of each
// checking role, the spend meters, the budgets, best-of-N and the nightly
// full-suite report, all read from and written to `CheckAgentsWorkStore`.
// Edits go to the store's local copy; "Save settings" sends them. Every
// editing control and action is disabled while the store loads or saves.
// Loads each time it is shown.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tolvane {

template <class Value> class FilterablePickerRow;
class CheckAgentsWorkStore;
class FullSuiteReportSection;
class InlineSettingsError;
class SpendMeterRow;
class VerifyModelPickerRow;

class CheckAgentsWorkSettingsView final : public QWidget {
    Q_OBJECT
public:
    /// `store` is owned by the view.
    explicit CheckAgentsWorkSettingsView(CheckAgentsWorkStore* store, QWidget* parent = nullptr);

    CheckAgentsWorkStore* store() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    QPointer<CheckAgentsWorkStore> m_store;
    QPushButton* m_reload;
    InlineSettingsError* m_error;
    QCheckBox* m_enabled;
    FilterablePickerRow<QString>* m_enforcement;
    QLabel* m_enforcementCaption;
    QPushButton* m_refreshModels;
    QList<VerifyModelPickerRow*> m_pickers;
    QLabel* m_catalogStatus;
    SpendMeterRow* m_judgeMeter;
    SpendMeterRow* m_tuningMeter;
    QLabel* m_spendError;
    QDoubleSpinBox* m_nightly;
    QDoubleSpinBox* m_monthly;
    FilterablePickerRow<QString>* m_bestMode;
    QSpinBox* m_versions;
    FullSuiteReportSection* m_report;
    QPushButton* m_save;
    QLabel* m_status;
    bool m_refreshing = false;
};

} // namespace tolvane
