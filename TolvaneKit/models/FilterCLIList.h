#pragma once
// The ordered list of CLI kinds that the session list's CLI filter shows.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/HarnessCatalog.h"

#include <optional>

namespace tolvane::FilterCLIList {

/// Kinds with sessions, installed kinds and the selected kind, without the
/// kinds `catalog` hides; more sessions first, then by name (localized,
/// case-insensitive).
QList<CLIKind> clis(const HarnessCatalog& catalog, const QList<CLIKind>& sessionCLIs,
                    const QList<CLIKind>& availableCLIs, const std::optional<CLIKind>& selectedCLI);

/// The sorting name: "Blank Terminal" for "terminal", "Tolvane CLI" for
/// "tolvane", else the catalogue label, else the raw key.
QString name(const CLIKind& kind, const HarnessCatalog& catalog);

} // namespace tolvane::FilterCLIList
