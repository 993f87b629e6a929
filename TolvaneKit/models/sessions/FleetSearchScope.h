#pragma once
// Which rows a fleet session search admits: all, live or not live.

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

enum class FleetSearchScope { all, live, notLive };

namespace FleetSearchScopes {
/// "all", "live", "not-live" (also the scope's id).
QString toString(FleetSearchScope scope);
/// Exact raw value, otherwise none.
std::optional<FleetSearchScope> fromString(const QString& raw);
/// "All", "Live", "Not Live".
QString label(FleetSearchScope scope);
/// `all`, `live`, `notLive`.
QList<FleetSearchScope> allCases();
} // namespace FleetSearchScopes

} // namespace tolvane
