/*
 * Turns a registry row and a reason into a status word, the word into a tone, and separately picks
 * a note and a text for a failed repair. The rules are ordered tests in which the first match
 * wins, so moving one can change the result. tone compares the exact words that status returns, so
 * a word changed in one must be changed in the other.
 */
#include "TolvaneKit/models/machines/MachineDisplayStatus.h"

namespace tolvane {

QString MachineDisplayStatus::status(const std::optional<MachineRow>& row, const std::optional<QString>& reason)
{
    if (!row) return QStringLiteral("Checking");
    if (row->isDisconnected()) return QStringLiteral("Disconnected");
    // Tested before the offline rules, so a failed repair on an offline machine still gives "Needs
    // repair".
    if (reason == QLatin1String("repair_failed")) return QStringLiteral("Needs repair");
    if (row->online == false) return QStringLiteral("Offline");
    if (reason == QLatin1String("machine_offline")) return QStringLiteral("Offline");
    if (reason == QLatin1String("listener_update_needed")) return QStringLiteral("Update needed");
    if (reason) return QStringLiteral("Needs repair");
    // False and true are both tested explicitly; a row whose `online` is neither, and that has no
    // reason, ends as "Checking".
    if (row->online == true) return QStringLiteral("Online");
    return QStringLiteral("Checking");
}

MachineDisplayStatus::Tone MachineDisplayStatus::tone(const QString& status)
{
    if (status == QLatin1String("Online")) return Tone::good;
    if (status == QLatin1String("Needs repair") || status == QLatin1String("Update needed")) return Tone::warning;
    return Tone::plain;
}

std::optional<QString> MachineDisplayStatus::note(const std::optional<MachineRow>& row,
                                                  const std::optional<QString>& reason,
                                                  const std::optional<QString>& repairFailure)
{
    if (!row) return std::nullopt;
    // A repair failure is shown whatever the reason or the online state.
    if (repairFailure) return repairFailure;
    if (reason == QLatin1String("machine_offline")) return std::nullopt;
    if (row->online == true) {
        if (!reason) return std::nullopt;
        if (reason == QLatin1String("listener_update_needed"))
            return QStringLiteral("Its Tolvane helper needs an update. Fix connection installs it.");
        return QStringLiteral("It is online, but Tolvane can't reach its helper. Fix connection repairs it.");
    }
    return std::nullopt;
}

QString MachineDisplayStatus::repairFailureMessage(const QString& description)
{
    const QString lower = description.toLower();
    // The description is lower-cased first, so the needles must be lower case to match.
    const auto any = [&lower](std::initializer_list<const char*> needles) {
        for (const char* needle : needles)
            if (lower.contains(QLatin1String(needle))) return true;
        return false;
    };
    if (any({"helper is not running", "health_timeout", "connection refused"}))
        return QStringLiteral("The helper is not running on the computer.");
    if (any({"computer is not answering", "owner_unreachable", "cp link offline"}))
        return QStringLiteral("The computer is not answering.");
    // These words are broad, so they come last: "Update: connection refused" gives the text about
    // the helper not running.
    if (any({"update", "backup", "restore"})) return QStringLiteral("The helper update failed.");
    return description;
}

} // namespace tolvane
