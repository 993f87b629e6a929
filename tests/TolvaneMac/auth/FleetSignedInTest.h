#pragma once
// A test of the desktop's REST helper signed in with one cookie against the
// stand-in server, whose routes answer only that cookie. The keychain is kept
// in memory and every setting the sign-in wrote is removed afterwards.

#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/ServerConfig.h"
#include "TolvaneKit/networking/SessionCookieCache.h"
#include "TolvaneKit/platform/KeychainBacking.h"
#include "TolvaneKit/platform/KeychainMemoryBacking.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "homesim/HomeServer.h"

#include "support/HomesimFixture.h"

namespace tolvane::test {

class FleetSignedInTest : public HomesimTest {
protected:
    /// Signs the helper in with "cli_session=<cookie>" and gives `install` a
    /// wrapper that refuses every other cookie with 401.
    template <class Install> void signInBehindCookie(const QByteArray& cookie, Install install)
    {
        KeychainBacking::setSystem(std::make_shared<KeychainMemoryBacking>());
        Preferences prefs;
        prefs.remove(FleetAPI::signedOutKey);
        prefs.setValue(ServerConfig::baseURLDefaultsKey, baseUrl().toString());
        FleetAPI::storeSession(QString::fromLatin1(cookie), /*remember=*/false);
        const QByteArray expected = "cli_session=" + cookie;
        install(server(), [expected](homesim::HomeServer::Handler handler) -> homesim::HomeServer::Handler {
            return [handler, expected](const homesim::SimRequest& request) {
                if (request.header("Cookie") != expected) return homesim::SimResponse::error(401, "Not signed in");
                return handler(request);
            };
        });
    }

    void TearDown() override
    {
        SessionCookieCache::write(std::nullopt);
        Preferences prefs;
        prefs.remove(ServerConfig::baseURLDefaultsKey);
        prefs.remove(FleetAPI::signedOutKey);
        KeychainBacking::setSystem(nullptr);
        HomesimTest::TearDown();
    }
};

} // namespace tolvane::test
