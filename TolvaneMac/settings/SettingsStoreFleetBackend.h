#pragma once
// The CLI settings store's requests as the desktop makes them: GET
// "/api/cli-settings?platform=mac" (its CLI keys narrowed to the pickable
// CLIs), and the PUTs of the document, of this computer's own arguments and
// of their removal, through `FleetAPI`.

#include "TolvaneKit/stores/settings/SettingsStore.h"
#include "TolvaneMac/services/CLISettings.h"

namespace tolvane::SettingsStoreFleetBackend {

SettingsStore::Backend make();
/// The store's document of a fleet settings answer.
SettingsStore::Document document(const FleetAPI::CLISettings& settings);

} // namespace tolvane::SettingsStoreFleetBackend
