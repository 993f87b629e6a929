#pragma once
// One line per machine the fleet search found offline or slow ("Studio is
// offline", "Build box is slow to answer"), named through the machine list,
// each with a Retry that asks for a fresh search. Hidden without lines.

#include "TolvaneKit/models/machines/MachineReachLine.h"

#include <QtWidgets/QWidget>

class QVBoxLayout;

namespace tolvane {

class FleetSidebarReachLines : public QWidget {
    Q_OBJECT
public:
    explicit FleetSidebarReachLines(QWidget* parent = nullptr);

    void setLines(const QList<MachineReachLine>& lines);
    /// The texts shown now.
    QStringList texts() const { return m_texts; }
    static QString text(const MachineReachLine& line);

Q_SIGNALS:
    void retryRequested();

private:
    QVBoxLayout* m_layout;
    QStringList m_texts;
};

} // namespace tolvane
