#include "TolvaneKit/stores/fleet/FleetSearchDecoder.h"

#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/stores/instantload/SessionListCache.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <memory>
#include <variant>

namespace tolvane::FleetSearchDecoder {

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

QCoro::Task<SearchPayload> decodeSearch(QByteArray data, QList<FleetSearchSession> currentRows, bool keepUnchangedRows)
{
    // The worker owns its copies; an error crosses back as text. The result
    // travels behind a pointer and is moved out of it here, so the future's
    // own copy is empty and no rows are freed when the future goes away.
    using Result = std::variant<SearchPayload, QString>;
    QFuture<std::shared_ptr<Result>> future =
        QtConcurrent::run([data = std::move(data), rows = std::move(currentRows),
                           keepUnchangedRows]() -> std::shared_ptr<Result> {
            try {
                SearchPayload payload = searchPayload(data, rows);
                if (!payload.rowsChanged && !keepUnchangedRows) payload.response.sessions = {};
                return std::make_shared<Result>(std::move(payload));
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

} // namespace tolvane::FleetSearchDecoder
