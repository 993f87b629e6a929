#pragma once
// The two push registration routes: POST "/api/home/push/apns/register" with
// a `PushRegistration`, answered by a `PushRegisterReply` ("ok" required), and
// POST "/api/home/push/apns/unregister" with the token to withdraw (its answer
// is checked the same way, then dropped). Errors are the client's.

#include "TolvaneKit/models/notify/PushRegistration.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QCoro/QCoroTask>

namespace tolvane::PushRegistrationAPI {

QCoro::Task<PushRegisterReply> registerDevice(APIClient client, PushRegistration registration);
QCoro::Task<void> unregisterDevice(APIClient client, QString deviceToken);

} // namespace tolvane::PushRegistrationAPI
