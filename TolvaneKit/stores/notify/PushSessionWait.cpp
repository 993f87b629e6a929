/*
 * Looks for a session in the combined list and alternates looking with waiting or refreshing until
 * it is found, the time is up or the refreshes are spent. The list is built anew on each round,
 * because a refresh may have changed it.
 */
#include "TolvaneKit/stores/notify/PushSessionWait.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/stores/fleet/FleetSessionSource.h"

namespace tolvane {

QList<MergedSession> PushSessionWait::candidates(const FleetSessionSource& source)
{
    QList<MergedSession> list;
    const QList<FleetSearchSession> search = source.searchSessions();
    const QList<MergedSession> all = source.allSessions();
    list.reserve(search.size() + all.size());
    // Search rows come first, so a session present in both lists is found as its search row.
    for (const FleetSearchSession& row : search) list.append(row.mergedSession());
    list.append(all);
    return list;
}

QCoro::Task<std::optional<MergedSession>> PushSessionWait::find(PushSessionRef ref, FleetSessionSource* source, qint64 limit,
                                                                Clock* clock, CancellationToken token)
{
    const qint64 deadline = clock->uptimeMs() + limit;
    int refreshes = 0;
    while (true) {
        if (token.isCancelled()) co_return std::nullopt;
        const QList<MergedSession> listed = candidates(*source);
        // Looked at before the deadline, so even a limit of 0 gives one look. The session is
        // copied out while the list it points into still exists.
        if (const MergedSession* found = ref.session(listed)) co_return *found;
        if (clock->uptimeMs() >= deadline) co_return std::nullopt;
        if (source->isRefreshing()) {
            try {
                co_await clock->sleepFor(stepMs, token);
            } catch (...) {
                // A cancelled sleep ends at the next check.
            }
            continue;
        }
        // Tested after the look, so the result of the second refresh is still searched before
        // giving up.
        if (refreshes >= maxRefreshes) co_return std::nullopt;
        ++refreshes;
        try {
            QCoro::Task<bool> refreshing = source->refresh(false);
            co_await std::move(refreshing);
        } catch (...) {
            // A failed refresh counts; the list is looked at again.
        }
    }
}

} // namespace tolvane
