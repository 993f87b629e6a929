#pragma once
// How a disconnected machine is worded for the owner, and the one guard that
// refuses work on it. A disconnected machine (its registry row's flag; the
// home server itself is never disconnected) keeps its sessions, but nothing
// new may start on it until it is connected again. Any thread.

#include "TolvaneKit/models/MachineID.h"

#include "TolvaneKit/models/machines/MachineRow.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane::MachineConnectionCopy {

/// "(disconnected)", behind a machine's name in a picker.
const QString& pickerSuffix();
/// The one-line status of a disconnected machine.
const QString& disconnectedRowLine();

/// The name, plus " (disconnected)" when `disconnected`.
QString pickerLabel(const QString& name, bool disconnected);
/// The question that confirms a disconnect.
QString confirmPrompt(const QString& name);
/// "<name> is disconnected. Connect it in Settings → Machines."
QString refusedMessage(const QString& machineName);

/// The refusal for the machine with this raw key, given its registry row (the
/// caller reads the registry), or nothing when it may be used ("server" and
/// machines without a row always may).
std::optional<QString> disconnectedMessage(const QString& machine, const std::optional<MachineRow>& row);

/// Returns when the machine may be used; otherwise throws the refusal as a
/// server-style refusal: APIError::httpStatus(400, {"error": refusal}), whose
/// description is the refusal text itself.
void ensureConnected(const MachineID& machine, const std::optional<MachineRow>& row);

} // namespace tolvane::MachineConnectionCopy
