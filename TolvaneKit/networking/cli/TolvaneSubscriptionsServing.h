#pragma once
// What the subscriptions card model needs of the home server: a machine's
// provider subscriptions and one device-code sign-in of the service's own
// CLI (start, state, cancel) and sign-out. Every failure is a
// `SubscriptionsError` whose message is shown as it stands.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/cli/SubscriptionLoginStart.h"
#include "TolvaneKit/models/cli/SubscriptionLoginState.h"
#include "TolvaneKit/models/cli/SubscriptionStatus.h"

#include <qcoro/qcorotask.h>

namespace tolvane {

class TolvaneSubscriptionsServing {
public:
    virtual ~TolvaneSubscriptionsServing() = default;
    virtual QCoro::Task<SubscriptionStatus> status(MachineID machine, CancellationToken token) = 0;
    virtual QCoro::Task<SubscriptionLoginStart> login(MachineID machine, QString provider, CancellationToken token) = 0;
    virtual QCoro::Task<SubscriptionLoginState> loginState(QString loginId, CancellationToken token) = 0;
    virtual QCoro::Task<void> cancel(QString loginId, CancellationToken token) = 0;
    virtual QCoro::Task<void> logout(MachineID machine, QString provider, CancellationToken token) = 0;
};

} // namespace tolvane
