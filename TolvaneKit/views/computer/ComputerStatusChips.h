#pragma once
// The two chips of the Computer screen's top bar, 28 pt capsules on
// surface2 in 13 pt medium type: the status chip ("computer-status-chip": a
// dot and the slot's state words in the tone's colour, the memory note as
// its tooltip) and the home-internet chip ("computer-exit-badge": "Home · "
// + machine or "Not using home internet", green or amber dot, its note —
// "What the home internet badge means" — as the tooltip). Words come from
// `ComputerLabels`; the chips only draw them.

#include "TolvaneKit/models/computer/ComputerLabels.h"
#include "TolvaneKit/models/sessionactions/SessionActivity.h"

#include <QtWidgets/QWidget>

namespace tolvane {

class ComputerChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int chipHeight = 28;

    explicit ComputerChip(QWidget* parent = nullptr);

    void setWords(const QString& text, const QColor& ink, SessionActivity::Tint dot);
    QString text() const { return m_text; }
    QColor ink() const { return m_ink; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_ink;
    SessionActivity::Tint m_dot = SessionActivity::Tint::grey;
};

namespace ComputerStatusChips {

/// The status chip's words for a slot's status (none while the first read runs).
void showStatus(ComputerChip& chip, const std::optional<ComputerStatus>& status);
/// The home-internet chip's words.
void showExit(ComputerChip& chip, const std::optional<ComputerStatus>& status);

} // namespace ComputerStatusChips

} // namespace tolvane
