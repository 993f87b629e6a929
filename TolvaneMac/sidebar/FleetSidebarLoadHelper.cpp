/*
 * Fetches the session organisation and turns the answer into a finished payload that says what
 * differs from the entries the caller holds. The coroutine waits for the server, then builds the
 * payload in place for short lists or on a worker thread for long ones. Both ways go through the
 * same function, so the result does not depend on the list's size.
 */
#include "TolvaneMac/sidebar/FleetSidebarLoadHelper.h"

#include "TolvaneKit/models/organizer/SessionOrganizationMessages.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/sessionlifecycle/LaunchService.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"
#include "TolvaneMac/auth/FleetError.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <memory>
#include <variant>

namespace tolvane::FleetSidebarLoadHelper {

QStringList pinnedOrder(const QList<SessionOrganizationEntry>& entries)
{
    QStringList keys;
    for (const SessionOrganizationEntry& entry : entries)
        if (entry.pinned.value_or(false)) keys.append(entry.orgKey());
    return keys;
}

OrganizationPayload organizationPayload(QList<SessionOrganizationEntry> entries,
                                        const QList<SessionOrganizationEntry>& currentEntries)
{
    OrganizationPayload payload;
    payload.entries = std::move(entries);
    // Compared after the move, so it must read payload.entries; the parameter has been emptied by
    // then.
    payload.entriesChanged = payload.entries != currentEntries;
    if (payload.entriesChanged)
        payload.changedKeys = SessionListCache::changedOrganization(currentEntries, payload.entries);
    payload.pinnedOrder = pinnedOrder(payload.entries);
    return payload;
}

QCoro::Task<OrganizationPayload> fetchOrganization(APIClient client, QList<SessionOrganizationEntry> currentEntries,
                                                   CancellationToken token)
{
    const SessionOrganizationResponse answer = co_await LaunchService(client).fetchSessionOrganization(token);
    // A refusal inside a delivered answer is raised as an error too, so callers see a single way
    // of failing.
    if (!answer.ok) throw FleetError::http(200, answer.error.value_or(QStringLiteral("Invalid organization response")));
    QList<SessionOrganizationEntry> entries = answer.entries.value_or(QList<SessionOrganizationEntry>{});
    // A short list compares in less time than a trip to a worker and back
    // costs this thread (every unchanged reload makes it).
    if (entries.size() + currentEntries.size() <= inlineComparisonEntries)
        co_return organizationPayload(std::move(entries), currentEntries);
    // The worker owns both lists by move, so it shares nothing with the caller. With 200 entries
    // held and 100 answered, the sum of 300 is over the limit of 256 and the work comes here.
    QFuture<std::shared_ptr<OrganizationPayload>> future =
        QtConcurrent::run([entries = std::move(entries), current = std::move(currentEntries)]() mutable {
            return std::make_shared<OrganizationPayload>(organizationPayload(std::move(entries), current));
        });
    const std::shared_ptr<OrganizationPayload> payload = co_await std::move(future);
    co_return std::move(*payload);
}

} // namespace tolvane::FleetSidebarLoadHelper
