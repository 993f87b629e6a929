#include "TolvaneKit/networking/notify/PushRegistrationAPI.h"

#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

QCoro::Task<PushRegisterReply> PushRegistrationAPI::registerDevice(APIClient client, PushRegistration registration)
{
    auto sent = client.post<PushRegisterReply>(Endpoint::apnsRegister(), registration.toJsonBytes());
    co_return co_await std::move(sent);
}

QCoro::Task<void> PushRegistrationAPI::unregisterDevice(APIClient client, QString deviceToken)
{
    auto sent = client.post<PushRegisterReply>(Endpoint::apnsUnregister(), PushUnregistration{deviceToken}.toJsonBytes());
    co_await std::move(sent);
}

} // namespace tolvane
