/*
 * Holds one SessionTouchService as a child object and turns each call of touch into an owned task,
 * which awaits the service and then reports the result through the touched signal.
 */
#include "TolvaneMac/sidebar/MacSessionTouch.h"

#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionTouchService.h"

namespace tolvane {

MacSessionTouch::MacSessionTouch(std::function<APIClient()> makeClient, Clock* clock, QObject* parent)
    : QObject(parent)
{
    // makeClient is only stored here; it runs inside send, once for each request that is
    // delivered, not at construction.
    SessionTouchService::Send send = [makeClient = std::move(makeClient)](SessionTouchRequest request) {
        return SessionTouchService::deliver(makeClient(), std::move(request));
    };
    m_service = new SessionTouchService(std::move(send), clock, this);
}

MacSessionTouch::~MacSessionTouch() = default;

void MacSessionTouch::touch(const SessionAccessTarget& target)
{
    SessionTouchService* service = m_service;
    OwnedTask::start(this, QStringLiteral("session touch"),
                     [this, service, target](CancellationToken token) -> QCoro::Task<void> {
                         const bool sent = co_await service->touch(target);
                         token.throwIfCancelled();
                         Q_EMIT touched(target.id(), sent);
                     });
}

} // namespace tolvane
