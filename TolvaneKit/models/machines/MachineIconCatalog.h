#pragma once
// The fixed catalogue of machine icons, in the order the picker lists them.
// Built once on first use; immutable afterwards, so any thread may read it.

#include "TolvaneKit/models/machines/MachineIconChoice.h"

#include <QtCore/QList>
#include <QtCore/QSet>

namespace tolvane::MachineIconCatalog {

/// The 15 choices, from the server rack to the database.
const QList<MachineIconChoice>& choices();
/// The ids of `choices()`: an icon id is accepted for saving only if listed.
const QSet<QString>& identifiers();

} // namespace tolvane::MachineIconCatalog
