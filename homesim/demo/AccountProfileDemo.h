#pragma once
// Demo routes of the account profile over one stored profile:
// - GET "/api/home/account-profile": the profile at once, or, with
//   "after=R&wait=1" (and "machinesAfter=M"), held until the profile revision
//   passes R or the machine revision passes M, else answered as it is at the
//   end of the hold ("?machinesAfter=M" alone answers at once);
// - PUT: applies the fields it names (null removes), raises the revision and
//   wakes the held reads; a body that carries a "revision" is refused (400);
// - POST "/api/homesim/account-profile/script" (the demo's "another device";
//   the server listens on loopback only): {"profile": {fields to change},
//   "machines": true (raise the machine revision, answer "changed":
//   "machines"), "holdMs": N, "answer": "unauthorized" | "not-ok" (the next
//   GET)};
// - POST "/api/homesim/account-profile/fail-saves" {"times": N}: the next N
//   saves fail with 503 and change nothing.
// Every answer is {ok, profile, changed, machineRevision}. Tests may also
// use `server.script`, which comes before all of this.

#include "homesim/HomeServer.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>

#include <algorithm>
#include <functional>
#include <memory>

namespace tolvane::homesim {

class AccountProfileDemoState {
public:
    static constexpr int kDefaultHoldMs = 25'000;

    AccountProfileDemoState();
    ~AccountProfileDemoState();

    QJsonObject profile() const { return m_profile; }
    void setProfile(const QJsonObject& profile) { m_profile = profile; }
    qint64 revision() const;
    qint64 machineRevision() const { return m_machineRevision; }
    /// How long a held read waits for something newer.
    void setHoldMs(int ms) { m_holdMs = std::max(0, ms); }
    int holdMs() const { return m_holdMs; }
    /// Reads held right now.
    int heldCount() const;

    /// A change made elsewhere: applies `fields` like a PUT (raising the
    /// revision when any), raises the machine revision when `machines`, and
    /// answers every held read.
    void changeElsewhere(const QJsonObject& fields, bool machines);

    /// The callback bodies delivered so far.
    const QList<QJsonObject>& callbacks() const { return m_callbacks; }
    void addCallback(const QJsonObject& body) { m_callbacks.append(body); }
    /// The next `times` PUTs of the profile fail with 503 and change nothing.
    void failSaves(int times) { m_failingSaves = std::max(0, times); }
    int failingSaves() const { return m_failingSaves; }

    void install(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard);

private:
    struct Held;
    SimResponse answer(const QString& changed) const;
    /// Applies the patch's fields; an error text for a field that is not text or null.
    QString applyFields(const QJsonObject& fields);
    void wakeHeld(const QString& changed);
    void hold(const SimRequest& request, HomeServer::Responder respond);

    QJsonObject m_profile;
    qint64 m_machineRevision = 1;
    int m_holdMs = kDefaultHoldMs;
    QList<std::shared_ptr<Held>> m_held;
    QList<QJsonObject> m_callbacks;
    int m_failingSaves = 0;
    /// The scripted answer of the next GET: "unauthorized" or "not-ok".
    QString m_nextAnswer;
};

/// The Xcode Cloud demo: GET "/api/home/xcode-cloud/status" (the catalogue of
/// "account/xcode-cloud-status", every reason a fill button can be off for;
/// "?refresh=1" makes the next N reads carry "refresh": {"running": true}),
/// POST "/api/home/xcode-cloud/fill" {"bundleId"} (a ready app gets workflow
/// W-<n>, build number 12 and run #3, and its workflow and first run are
/// done; any other app is refused with the reason), and POST
/// "/api/homesim/xcode-cloud/script" {"canWrite": bool, "checkingReads": N}.
struct XcodeCloudDemoState {
    QJsonObject status;
    int checkingReads = 0;
    int fills = 0;
};
std::shared_ptr<XcodeCloudDemoState> installXcodeCloudDemo(
    HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard);

} // namespace tolvane::homesim
