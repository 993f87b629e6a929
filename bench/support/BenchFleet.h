#pragma once
// A generated fleet for the rail's benchmarks: `count` sessions over four
// machines and five CLIs with six-word titles, working folders and tags; every
// third a worker, every fourth live and working.

#include "TolvaneKit/models/sessions/FleetSearchSession.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace tolvane::bench {

/// `count` words of the generator's vocabulary, picked from `seed`.
QString fleetPhrase(int seed, int count);
/// The generated sessions, last used 397 s apart before 2 March 2025, noon UTC.
QList<FleetSearchSession> fleetRows(int count);
/// How many rows the bare search predicate keeps for an already trimmed query.
int countMatches(const QList<FleetSearchSession>& rows, const QString& trimmedQuery);

} // namespace tolvane::bench
