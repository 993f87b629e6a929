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

SearchPayload compareSearch(FleetSessionSearchResponse response, const QList<FleetSearchSession>& currentRows)
{
    SearchPayload payload;
    payload.response = std::move(response);
    payload.rowsChanged = payload.response.sessions != currentRows;
    if (payload.rowsChanged) payload.changedKeys = SessionListCache::changedKeys(currentRows, payload.response.sessions);
    return payload;
}

SearchPayload searchPayload(const QByteArray& data, const QList<FleetSearchSession>& currentRows)
{
    return compareSearch(FleetSessionSearchResponse::fromBytes(data), currentRows);
}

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
    payload.entriesChanged = payload.entries != currentEntries;
    if (payload.entriesChanged)
        payload.changedKeys = SessionListCache::changedOrganization(currentEntries, payload.entries);
    payload.pinnedOrder = pinnedOrder(payload.entries);
    return payload;
}

QCoro::Task<SearchPayload> decodeSearch(QByteArray data, QList<FleetSearchSession> currentRows)
{
    // The worker owns its copies; an error crosses back as text. The result
    // travels behind a pointer and is moved out of it here, so the future's
    // own copy is empty and no rows are freed when the future goes away.
    using Result = std::variant<SearchPayload, QString>;
    QFuture<std::shared_ptr<Result>> future =
        QtConcurrent::run([data = std::move(data), rows = std::move(currentRows)]() -> std::shared_ptr<Result> {
            try {
                return std::make_shared<Result>(searchPayload(data, rows));
            } catch (const std::exception& e) {
                return std::make_shared<Result>(QString::fromUtf8(e.what()));
            } catch (...) {
                return std::make_shared<Result>(QStringLiteral("unreadable answer"));
            }
        });
    const std::shared_ptr<Result> result = co_await std::move(future);
    if (auto* failure = std::get_if<QString>(result.get()))
        throw APIError::decoding(QStringLiteral("session search"), *failure);
    co_return std::move(std::get<SearchPayload>(*result));
}

QCoro::Task<OrganizationPayload> fetchOrganization(APIClient client, QList<SessionOrganizationEntry> currentEntries,
                                                   CancellationToken token)
{
    const SessionOrganizationResponse answer = co_await LaunchService(client).fetchSessionOrganization(token);
    if (!answer.ok) throw FleetError::http(200, answer.error.value_or(QStringLiteral("Invalid organization response")));
    QList<SessionOrganizationEntry> entries = answer.entries.value_or(QList<SessionOrganizationEntry>{});
    QFuture<std::shared_ptr<OrganizationPayload>> future =
        QtConcurrent::run([entries = std::move(entries), current = std::move(currentEntries)]() mutable {
            return std::make_shared<OrganizationPayload>(organizationPayload(std::move(entries), current));
        });
    const std::shared_ptr<OrganizationPayload> payload = co_await std::move(future);
    co_return std::move(*payload);
}

} // namespace tolvane::FleetSidebarLoadHelper
