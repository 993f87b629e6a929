#pragma once
// The status words of the "Machine icons & names" page: a machine's status
// ("Checking", "Disconnected", "Needs repair", "Offline", "Update needed",
// "Online"), its tone, its explanatory note, and the owner's text of a failed
// connection repair. Pure rules over a registry row and the page's repair
// state; any thread.

#include "TolvaneKit/models/machines/MachineRow.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane::MachineDisplayStatus {

enum class Tone { good, warning, plain };

/// The first rule that applies: no row "Checking"; disconnected
/// "Disconnected"; "repair_failed" "Needs repair"; online false or
/// "machine_offline" "Offline"; "listener_update_needed" "Update needed"; any
/// other reason "Needs repair"; online "Online"; else "Checking".
QString status(const std::optional<MachineRow>& row, const std::optional<QString>& reason);
/// Green for "Online", orange for "Needs repair" and "Update needed".
Tone tone(const QString& status);
/// The note under the header, if any.
std::optional<QString> note(const std::optional<MachineRow>& row, const std::optional<QString>& reason,
                            const std::optional<QString>& repairFailure);
/// The owner's text of a failed repair, from the failure's description.
QString repairFailureMessage(const QString& description);

} // namespace tolvane::MachineDisplayStatus
