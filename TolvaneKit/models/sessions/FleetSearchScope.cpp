/*
 * Maps each search scope to its raw text and its display label, and raw text back to a scope.
 */
#include "TolvaneKit/models/sessions/FleetSearchScope.h"

namespace tolvane::FleetSearchScopes {

QString toString(FleetSearchScope scope)
{
    switch (scope) {
    case FleetSearchScope::all: return QStringLiteral("all");
    case FleetSearchScope::live: return QStringLiteral("live");
    case FleetSearchScope::notLive: return QStringLiteral("not-live");
    }
    // Reached only when the enum holds a value outside its three cases; such a value reads as
    // "all".
    return QStringLiteral("all");
}

std::optional<FleetSearchScope> fromString(const QString& raw)
{
    // Comparing against toString keeps each spelling in one place. A new scope must also be added
    // to allCases, or its own text gives none here. "Live" gives none too, since case counts.
    for (const FleetSearchScope s : allCases())
        if (raw == toString(s)) return s;
    return std::nullopt;
}

QString label(FleetSearchScope scope)
{
    switch (scope) {
    case FleetSearchScope::all: return QStringLiteral("All");
    case FleetSearchScope::live: return QStringLiteral("Live");
    case FleetSearchScope::notLive: return QStringLiteral("Not Live");
    }
    return QStringLiteral("All");
}

QList<FleetSearchScope> allCases()
{
    return {FleetSearchScope::all, FleetSearchScope::live, FleetSearchScope::notLive};
}

} // namespace tolvane::FleetSearchScopes
