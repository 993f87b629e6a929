#pragma once
// Demo routes of the account profile and of provider sign-in callbacks:
// GET and PUT "/api/home/account-profile" over one stored profile (a PUT
// applies the fields it names and raises the revision), and POST
// "/api/home/auth/callback", which answers {"ok": true} for a body with the
// four texts "machine", "cli", "id" and "callbackUrl" and 400 otherwise.
// The next N saves fail with 503 after `failSaves(N)` or POST
// "/api/homesim/account-profile/fail-saves" {"times": N} (the demo's way of
// showing "Could not save: "); tests may also use `server.script`.

#include "homesim/HomeServer.h"

#include <QtCore/QJsonObject>

#include <algorithm>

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
    /// The next `times` PUTs of the profile fail with 503 and change nothing.
    void failSaves(int times) { m_failingSaves = std::max(0, times); }
    int failingSaves() const { return m_failingSaves; }

    void install(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard);

private:
    QJsonObject m_profile;
    QList<QJsonObject> m_callbacks;
    int m_failingSaves = 0;
};

/// Installs the routes over a state that lives as long as the server.
std::shared_ptr<AccountProfileDemoState> installAttachPartsDemo(
    HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard);

} // namespace tolvane::homesim
