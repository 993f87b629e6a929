#include "TolvaneKit/networking/ErrorReportPost.h"

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

NativeErrorOutbox::Post makeErrorReportPost(const APIClient& client)
{
    return [client](NativeErrorEntry entry) -> QCoro::Task<void> {
        const APIClient self = client;
        co_await self.postData(Endpoint::appLog(), entry.toJsonBytes());
    };
}

} // namespace tolvane
