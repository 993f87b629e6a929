#pragma once
// One self-test report, read only: the summary line (selectable), one row
// per step with its mark (green pass, red fail, secondary otherwise; read
// out as the step's word) and label and detail, and the footer ("Finished
// <date, time>" for a finish time with fractional seconds, else "Running…"
// or "Finished", then " · " and the save error when there is one).

#include "TolvaneKit/models/harness/HarnessTestReport.h"

#include <QtWidgets/QWidget>

class QLabel;
class QVBoxLayout;

namespace tolvane {

class CapabilityReportView : public QWidget {
    Q_OBJECT
public:
    explicit CapabilityReportView(HarnessTestReport report, QWidget* parent = nullptr);

    void setReport(HarnessTestReport report);
    const HarnessTestReport& report() const { return m_report; }

    /// The footer text of `report` (times in the local zone).
    static QString footer(const HarnessTestReport& report);

private:
    void rebuild();

    HarnessTestReport m_report;
    QLabel* m_summary = nullptr;
    QWidget* m_steps = nullptr;
    QLabel* m_footer = nullptr;
};

} // namespace tolvane
