#pragma once
// Network access managers ("URL sessions") as this client needs them: no
// cookie jar (the only cookie sent is an explicit "Cookie" header and no
// "Set-Cookie" is ever kept), no cache, and redirects followed only within
// the same origin. TLS errors are never ignored.

#include <memory>

class QNetworkAccessManager;
class QObject;

namespace tolvane::NetworkSessions {

/// Applies the rules above to an existing manager.
void harden(QNetworkAccessManager& manager);
/// A new manager of its own (sign-in, readiness probes).
std::unique_ptr<QNetworkAccessManager> makeEphemeral(QObject* parent = nullptr);

} // namespace tolvane::NetworkSessions
