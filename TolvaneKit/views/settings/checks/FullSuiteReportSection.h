#pragma once
// The nightly full-suite report of the "Check agents' work" pane: the
// summary, the date and class counts as sent, and per failing file a
// collapsible group of its failing tests. Read-only; server texts are shown
// as plain text.

#include "TolvaneKit/models/verify/VerifyRecords.h"

#include <QtWidgets/QWidget>

class QLabel;
class QVBoxLayout;

namespace tolvane {

class FullSuiteReportSection final : public QWidget {
    Q_OBJECT
public:
    explicit FullSuiteReportSection(QWidget* parent = nullptr);
    void setReport(const std::optional<VerifyFullSuite>& report, const std::optional<VerifyClassCounts>& classes,
                   const QList<VerifyFailureBacklog>& backlog, const std::optional<QString>& error);
    /// The texts shown, top to bottom (tests included when their group is open).
    QStringList shownTexts() const;

private:
    QVBoxLayout* m_area;
    QLabel* m_error;
};

} // namespace tolvane
