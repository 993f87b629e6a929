/*
 * Turns the status of a computer pool into display cards, one per slot status. `cells` pairs each
 * slot's status with the operation pending for that slot and hands both to `make`. `make` settles
 * the state word first, because the holder text depends on it. `name` and `accessibilityText`
 * derive their text from the finished cell's fields on each call.
 */
#include "TolvaneKit/models/computer/ComputerSwitcherCell.h"

#include "TolvaneKit/models/computer/ComputerLabels.h"

namespace tolvane {

QString ComputerSwitcherCell::name() const
{
    return QStringLiteral("Computer ") + QString::number(slot);
}

QString ComputerSwitcherCell::accessibilityText() const
{
    QString text = name() + QStringLiteral(", ") + state + QStringLiteral(", ") + who;
    if (needsYou) text += QStringLiteral(", needs you");
    return text;
}

ComputerSwitcherCell ComputerSwitcherCell::make(const ComputerStatus& computer, const std::optional<QString>& pendingOp,
                                                const MachineDirectory& machines)
{
    ComputerSwitcherCell cell;
    cell.slot = computer.slotNumber();
    cell.state = ComputerLabels::slotState(computer);
    // A pending start or restart outranks the reported state: a slot reported as "off" with
    // "restart" pending shows "starting". Other pending operations leave the word alone.
    if (cell.state != QLatin1String("starting") && pendingOp
        && (*pendingOp == QLatin1String("start") || *pendingOp == QLatin1String("restart")))
        cell.state = QStringLiteral("starting");
    // Must follow the override above, so that a slot with a pending start also reads "Starting…"
    // instead of naming a holder.
    cell.who = cell.state == QLatin1String("starting") ? QStringLiteral("Starting…") : ComputerLabels::slotWho(computer, machines);
    cell.needsYou = computer.needsHuman.has_value();
    const std::optional<qint64> count = computer.needsHuman ? computer.needsHuman->count : std::nullopt;
    // A count of 3 gives "Needs you · 3"; 1 or no count gives the plain text. The badge is filled
    // even when `needsYou` is false, so it does not tell whether the slot waits.
    cell.badge = count && *count >= 2 ? QStringLiteral("Needs you · ") + QString::number(*count) : QStringLiteral("Needs you");
    return cell;
}

QList<ComputerSwitcherCell> ComputerSwitcherCell::cells(const std::optional<ComputerStatus>& status, const QMap<int, QString>& pending,
                                                        const MachineDirectory& machines)
{
    QList<ComputerSwitcherCell> out;
    if (!status || !status->isPool()) return out;
    for (const ComputerStatus& computer : status->slotStatuses()) {
        const int slot = int(computer.slotNumber());
        out.append(make(computer, pending.contains(slot) ? std::optional<QString>(pending.value(slot)) : std::nullopt, machines));
    }
    return out;
}

} // namespace tolvane
