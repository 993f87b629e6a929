#pragma once
// Reads the fleet status report ("/api/home/dozozaziviz-status") for the
// status widgets: one GET to the configured home server with the session
// cookie, never to another origin (the cookie of the owner's server goes
// nowhere else). Without a cookie nothing is sent. Every outcome is one of
// the three results; `load` never throws.
//
//   no cookie, or an empty one  -> needsSignIn, no request
//   a report                    -> status
//   404                         -> failed "Fleet status isn’t on the server yet"
//   401 (signed out)            -> needsSignIn (the app's own sign-in is left alone)
//   anything else               -> failed with the error's text for the owner

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/networking/KeychainStore.h"
#include "TolvaneKit/views/fleet/FleetStatusResult.h"

#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

namespace tolvane {

class URLSession;

class FleetStatusService {
public:
    /// The failure text of a server without the status route.
    static QString missingRouteText() { return QStringLiteral("Fleet status isn\u2019t on the server yet"); }

    /// `baseURL` is the configured home server (the app client's base URL);
    /// the cookie is resolved from the process cache and `keychain`. A null
    /// `session` is the process-wide mutation session; it must outlive `load`.
    FleetStatusService(QUrl baseURL, KeychainStore keychain, URLSession* session = nullptr);

    QCoro::Task<FleetStatusResult> load(CancellationToken token = CancellationToken::none()) const;

    const QUrl& baseURL() const { return m_baseURL; }

private:
    QUrl m_baseURL;
    KeychainStore m_keychain;
    URLSession* m_session = nullptr;
};

} // namespace tolvane
