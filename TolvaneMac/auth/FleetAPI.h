#pragma once
// The desktop's own access to the home server: where the owner's session
// cookie lives (the keychain item "cli_session", remembered only on request,
// and the process cookie cache), what being signed in means (the settings flag
// "account.signedOut"), what a refused cookie does, the token of the local
// session listener, the request helper of every hand-built desktop call, and
// the factory of the kit clients the desktop uses.

#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/sessionactions/LiveTask.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class Clock;
class KeychainStore;
class SessionHandoffCoordinator;
class URLSession;

namespace FleetAPI {

/// Settings key of the signed-out flag (absent means false).
inline constexpr const char* signedOutKey = "account.signedOut";

/// The keychain store of the session cookie (service "com.drovanix.tolvane").
KeychainStore keychain();

/// The cookie to send. Throws APIError::notAuthenticated when the owner signed
/// out (unless `allowReconnect`), FleetError::noToken when no cookie is stored.
QString cookie(bool allowReconnect);
/// Keeps the cookie of a sign-in: clears the signed-out flag, caches it, and
/// stores it in the keychain when `remember` (else removes the keychain item).
/// False only when remembering failed; the cookie then lasts for this run.
bool storeSession(const QString& cookie, bool remember);
/// Removes the keychain item, clears the cache, forgets the listener token and
/// sets the signed-out flag.
void clearSession();
/// Not signed out and a cookie is cached or stored.
bool isSignedIn();
/// Called after every write of the signed-out flag with the value written, on
/// the writing thread (the application object observes the flag through it).
/// One observer; none removes it.
void setSignedOutObserver(std::function<void(bool)> observer);
/// Signs out after a refusal of `rejectedCookie`, unless a different cookie
/// (a newer sign-in) is in force.
void handleUnauthorized(const std::optional<QString>& rejectedCookie);
/// Whether the session was last ended by the server refusing it (through
/// `handleUnauthorized`) rather than by the owner; a sign-in or an explicit
/// sign-out clears it.
bool sessionEndedByServer();
/// Clears every local trace of the session at once, runs the sign-out
/// cleanups, then asks the server to revoke the cookie in the background
/// (on `session`, or a session of its own); returns before that ends.
void signOut(URLSession* session = nullptr);
/// Registers work that sign-out runs after clearing the session (cached
/// snapshots, background prefetches).
void addSignOutCleanup(std::function<void()> cleanup);

/// The bearer token of the session listener on this computer, read once
/// from "~/remote-launchers/trigger-token.txt". Throws FleetError::noToken, or
/// FleetError::untrustedFile for a token file that is a symbolic link, not the
/// user's, or writable by group or others.
QString localListenerToken();
/// Forgets the memoised listener token (a 401 from the listener).
void forgetListenerToken();
QString listenerTokenPath();

/// The session of the hand-built calls (at most 12 requests to one host).
URLSession* networkSession();
/// Sends one hand-built call to the configured server: `path` (with its
/// query) resolved on the base URL after readiness; the cookie, "Origin" and,
/// with a body, JSON. Returns the body of a 2xx answer. A 401 signs out
/// (APIError::notAuthenticated); other statuses throw FleetError::http with
/// the first 200 bytes of the body; transport failures throw URLError.
QCoro::Task<QByteArray> request(QString path, QByteArray method, std::optional<QJsonObject> body, double timeoutSeconds);

/// A kit client for the configured server with the desktop's cookie provider.
APIClient makeClient(bool allowReconnect);

/// A new hand-off coordinator for the desktop's server (one per main
/// window): over `client`, else a client without reconnect.
/// `clock` drives its waits (none: the system clock).
std::unique_ptr<SessionHandoffCoordinator> makeHandoffCoordinator(std::optional<APIClient> client = std::nullopt,
                                                                  Clock* clock = nullptr);

/// Starts a live task: a new live session of the CLI (a settings key) on
/// `machine` with `prompt` as its first prompt. A CLI that cannot start one
/// fails at once with FleetError::http(400, "This CLI cannot start a live
/// follow-up session.") and nothing is sent; client errors propagate. The
/// reply is returned as decoded: see `confirmedLiveSession`.
QCoro::Task<LiveTaskResponse> agentStartLive(MachineID machine, QString cli, QString prompt, std::optional<QString> cwd);
/// The session of a start whose delivery the server confirmed; otherwise
/// throws FleetError::http(200, "The server did not confirm delivery to the
/// new session.") and no session may be opened.
LiveTaskSession confirmedLiveSession(const LiveTaskResponse& response);

} // namespace FleetAPI
} // namespace tolvane
