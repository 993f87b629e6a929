#pragma once
// The self-test of one CLI under its row: a machine picker (the home server
// first chosen) and "Test"; the note that a custom CLI only installs on other
// machines; "Testing <CLI> on <machine>…" while a test runs; the run's error
// line; the report, or "Not tested on this machine yet." once a read found
// none. Showing the panel, and every change of machine, reads that machine's
// report (the previous read is cancelled); hiding it stops the run's
// following. The panel owns its run. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/HarnessProfile.h"
#include "TolvaneKit/models/harness/HarnessMachine.h"

#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace tolvane {

class CapabilityReportView;
class HarnessTestRun;
template <class Value> class FilterablePickerRow;

class HarnessTestPanel : public QWidget {
    Q_OBJECT
public:
    /// Takes `run` as its child.
    HarnessTestPanel(HarnessProfile harness, QList<HarnessMachine> machines, HarnessTestRun* run, QWidget* parent = nullptr);

    HarnessTestRun* run() const { return m_run; }
    const QString& machine() const { return m_machine; }
    void setMachine(const QString& key);
    QString machineLabel() const;

    FilterablePickerRow<QString>* machinePicker() const { return m_picker; }
    QPushButton* testButton() const { return m_test; }
    QLabel* progressLine() const { return m_progress; }
    QLabel* errorLine() const { return m_error; }
    QLabel* notTestedLine() const { return m_notTested; }
    QLabel* installsOnlyLine() const { return m_note; }
    CapabilityReportView* reportView() const { return m_report; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void readCurrent();
    void refreshState();

    HarnessProfile m_harness;
    QList<HarnessMachine> m_machines;
    HarnessTestRun* m_run;
    QString m_machine = QStringLiteral("server");
    std::optional<CancellationToken> m_reading;
    FilterablePickerRow<QString>* m_picker = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_notTested = nullptr;
    CapabilityReportView* m_report = nullptr;
};

} // namespace tolvane
