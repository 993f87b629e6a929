#pragma once
// One card of the Computer screen's slot switcher: the slot, its state word
// ("off", "ready", "starting" — a pending start or restart counts as
// starting), who holds it, whether it waits for the owner and the badge
// ("Needs you", or "Needs you · n" from 2). Pure.

#include "TolvaneKit/models/computer/ComputerStatus.h"
#include "TolvaneKit/models/machines/MachineDirectory.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct ComputerSwitcherCell {
    qint64 slot = 1;
    QString state;
    QString who;
    bool needsYou = false;
    QString badge;

    /// "Computer " + slot.
    QString name() const;
    /// "Computer N, state, who" and ", needs you" when it does.
    QString accessibilityText() const;

    static ComputerSwitcherCell make(const ComputerStatus& computer, const std::optional<QString>& pendingOp,
                                     const MachineDirectory& machines);
    /// One cell per listed slot; none without a computers list or for an answer that is not ok.
    static QList<ComputerSwitcherCell> cells(const std::optional<ComputerStatus>& status, const QMap<int, QString>& pending,
                                             const MachineDirectory& machines);

    friend bool operator==(const ComputerSwitcherCell&, const ComputerSwitcherCell&) = default;
};

} // namespace tolvane
