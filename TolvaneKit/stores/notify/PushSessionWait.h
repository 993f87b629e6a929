#pragma once
// Finds the session a tapped notification names in a kit client's session
// list, refreshing the list when it does not hold it yet: a session already
// listed comes back at once; a refresh run by someone else is waited out in
// 0.25 s steps; this call starts at most two refreshes of its own; past the
// limit (checked between steps, so one refresh may run over it) or when
// cancelled it gives none. Main thread, on the given clock.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/notify/PushSession.h"
#include "TolvaneKit/models/sessions/MergedSession.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace tolvane {

class Clock;
class FleetSessionSource;

namespace PushSessionWait {

inline constexpr qint64 limitMs = 20'000;
inline constexpr qint64 stepMs = 250;
inline constexpr int maxRefreshes = 2;

/// The search rows as sessions, then every session (a session in both is listed twice).
QList<MergedSession> candidates(const FleetSessionSource& source);
/// The first listed session `ref` names, or none in time. Never throws.
QCoro::Task<std::optional<MergedSession>> find(PushSessionRef ref, FleetSessionSource* source, qint64 limit, Clock* clock,
                                               CancellationToken token = CancellationToken::none());

} // namespace PushSessionWait
} // namespace tolvane
