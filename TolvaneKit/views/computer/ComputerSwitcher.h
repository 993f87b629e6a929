#pragma once
// The strip of slot cards under the Computer screen's top bar
// ("computer-switcher"): one card per slot ("computer-slot-N": a dot, green
// ready, blue starting, else grey; "Computer N"; who holds it; the badge
// "computer-slot-needs-you-N" while it waits for the owner). The active card
// is lighter with an accent border (amber when it needs the owner). A press
// asks for the slot. No cells: nothing drawn, no space taken.

#include "TolvaneKit/models/computer/ComputerSwitcherCell.h"

#include <QtWidgets/QWidget>

class QHBoxLayout;

namespace tolvane {

class ComputerSwitcher : public QWidget {
    Q_OBJECT
public:
    explicit ComputerSwitcher(QWidget* parent = nullptr);

    void setCells(const QList<ComputerSwitcherCell>& cells, int active);
    const QList<ComputerSwitcherCell>& cells() const { return m_cells; }
    int active() const { return m_active; }
    /// The card of a slot, none when it is not listed.
    QWidget* card(int slot) const;

Q_SIGNALS:
    void selected(int slot);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<ComputerSwitcherCell> m_cells;
    int m_active = 1;
    QHBoxLayout* m_row;
    QList<QWidget*> m_cards;
};

} // namespace tolvane
