/*
 * Turns one outbox entry into one awaited POST. The two factories differ in when the client is
 * fixed: once at creation, or anew for each report.
 */
#include "TolvaneKit/networking/ErrorReportPost.h"

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

namespace {

// Both arguments are taken by value, so the coroutine frame owns them while the POST is suspended.
QCoro::Task<void> postErrorReport(APIClient client, NativeErrorEntry entry)
{
    QCoro::Task<QByteArray> posting = client.postData(Endpoint::appLog(), entry.toJsonBytes());
    co_await std::move(posting);
}

} // namespace

NativeErrorOutbox::Post makeErrorReportPost(const APIClient& client)
{
    return [client](NativeErrorEntry entry) { return postErrorReport(client, std::move(entry)); };
}

NativeErrorOutbox::Post makeErrorReportPost(std::function<APIClient()> makeClient)
{
    return [makeClient](NativeErrorEntry entry) { return postErrorReport(makeClient(), std::move(entry)); };
}

} // namespace tolvane
