/*
 * Reads the fleet status with a client made for each call and returns the outcome as a
 * FleetStatusResult. load() copies the service's settings into a coroutine, which looks up the
 * cookie, requests the report and passes what the request throws to fleetStatusFailure().
 */
#include "TolvaneKit/views/fleet/FleetStatusService.h"

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/LegacyCookieAuth.h"
#include "TolvaneKit/networking/ServerConfig.h"

namespace tolvane {

namespace {

// A refused sign-in becomes the sign-in case, not a failure. A 404 gets the missing-route text;
// other errors show their own description.
FleetStatusResult fleetStatusFailure(std::exception_ptr failure)
{
    const APIError error = APIError::from(failure);
    if (error.kind() == APIError::Case::notAuthenticated) return FleetStatusResult::needsSignIn();
    if (error.kind() == APIError::Case::httpStatus && error.status() == 404)
        return FleetStatusResult::failed(FleetStatusService::missingRouteText());
    return FleetStatusResult::failed(error.errorDescription());
}

// URL, keychain and token are taken by value, so they live in the coroutine's frame across the
// await. `session` is a bare pointer and must outlive the call.
QCoro::Task<FleetStatusResult> loadFleetStatus(QUrl baseURL, KeychainStore keychain, URLSession* session,
                                               CancellationToken token)
{
    // Looked up on every call, so a changed cookie counts from the next load. A missing or empty
    // one ends here without a request.
    const std::optional<QString> cookie = ServerConfig::resolveCookie(keychain);
    if (!cookie || cookie->isEmpty()) co_return FleetStatusResult::needsSignIn();
    // A client for this one call: the cookie read above and nothing else; a
    // refusal signs nothing out here (the owner's app keeps its own sign-in).
    const QString sent = *cookie;
    auto auth = std::make_shared<LegacyCookieAuth>([sent]() -> QCoro::Task<std::optional<QString>> { co_return sent; });
    const APIClient client(std::move(baseURL), std::move(auth),
                           session != nullptr ? session : APIClient::defaultMutationSession(), nullptr,
                           /*followsMigratedAppOrigin=*/true);
    std::exception_ptr failure;
    try {
        auto reading = client.get<DozozazivizStatus>(Endpoint::dozozazivizStatus(), token);
        DozozazivizStatus report = co_await std::move(reading);
        co_return FleetStatusResult::status(std::move(report));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return fleetStatusFailure(failure);
}

} // namespace

FleetStatusService::FleetStatusService(QUrl baseURL, KeychainStore keychain, URLSession* session)
    : m_baseURL(std::move(baseURL))
    , m_keychain(std::move(keychain))
    , m_session(session)
{
}

// Not a coroutine itself: the members are copied before it returns, so the task doesn't need the
// service afterwards.
QCoro::Task<FleetStatusResult> FleetStatusService::load(CancellationToken token) const
{
    return loadFleetStatus(m_baseURL, m_keychain, m_session, std::move(token));
}

} // namespace tolvane
