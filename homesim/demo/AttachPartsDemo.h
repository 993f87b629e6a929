#pragma once
// Demo routes of the account profile and of provider sign-in callbacks:
// GET and PUT "/api/home/account-profile" over one stored profile (a PUT
// applies the fields it names and raises the revision), and POST
// "/api/home/auth/callback", which answers {"ok": true} for a body with the
// four texts "machine", "cli", "id" and "callbackUrl" and 400 otherwise.
// Tests make a PUT fail with `server.script("PUT", path, ...)`.

#include "homesim/HomeServer.h"

#include <QtCore/QJsonObject>

#include <functional>
#include <memory>

namespace tolvane::homesim {

class AccountProfileDemoState {
public:
    AccountProfileDemoState();
    QJsonObject profile() const { return m_profile; }
    void setProfile(const QJsonObject& profile) { m_profile = profile; }
    /// The callback bodies delivered so far.
    const QList<QJsonObject>& callbacks() const { return m_callbacks; }

    void install(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard);

private:
    QJsonObject m_profile;
    QList<QJsonObject> m_callbacks;
};

/// Installs the routes over a state that lives as long as the server.
std::shared_ptr<AccountProfileDemoState> installAttachPartsDemo(
    HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard);

} // namespace tolvane::homesim
