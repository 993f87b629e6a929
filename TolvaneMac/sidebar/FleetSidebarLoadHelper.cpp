#include "TolvaneMac/sidebar/FleetSidebarLoadHelper.h"

#include "TolvaneKit/models/organizer/SessionOrganizationMessages.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/sessionlifecycle/LaunchService.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"
#include "TolvaneMac/auth/FleetError.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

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
    // The worker owns its copies; an error crosses back as text.
    using Result = std::variant<SearchPayload, QString>;
    QFuture<Result> future = QtConcurrent::run([data = std::move(data), rows = std::move(currentRows)]() -> Result {
        try {
            return searchPayload(data, rows);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("unreadable answer");
        }
    });
    Result result = co_await std::move(future);
    if (auto* failure = std::get_if<QString>(&result)) throw APIError::decoding(QStringLiteral("session search"), *failure);
    co_return std::move(std::get<SearchPayload>(result));
}

QCoro::Task<OrganizationPayload> fetchOrganization(APIClient client, QList<SessionOrganizationEntry> currentEntries,
                                                   CancellationToken token)
{
    const SessionOrganizationResponse answer = co_await LaunchService(client).fetchSessionOrganization(token);
    if (!answer.ok) throw FleetError::http(200, answer.error.value_or(QStringLiteral("Invalid organization response")));
    QList<SessionOrganizationEntry> entries = answer.entries.value_or(QList<SessionOrganizationEntry>{});
    QFuture<OrganizationPayload> future =
        QtConcurrent::run([entries = std::move(entries), current = std::move(currentEntries)]() mutable {
            return organizationPayload(std::move(entries), current);
        });
    co_return co_await std::move(future);
}

} // namespace tolvane::FleetSidebarLoadHelper
