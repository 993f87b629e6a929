#pragma once
// The window in which the owner signs in to Google: it opens a sign-in
// address, waits for the application's return link and answers with the
// result the link carries. The web library implements it
// (`GoogleWebAuthSession`) and provides it to the process; the connections
// store only knows this interface. Main thread.

#include "TolvaneKit/models/connections/GoogleCallbackResult.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

namespace tolvane {

class GoogleWebAuth {
public:
    virtual ~GoogleWebAuth() = default;

    /// Opens a window for `authURL` (closing one that is still open, whose
    /// caller then gets the "cancelled" failure) and answers with the result
    /// of the return link of `callbackScheme`, or a failure when the window
    /// cannot open or closes without one. Never throws.
    virtual QCoro::Task<GoogleCallbackResult> authenticate(QUrl authURL, QString callbackScheme) = 0;

    /// The process's sign-in window, when one was provided (else none).
    static GoogleWebAuth* shared();
    static void provide(GoogleWebAuth* auth);

    /// An address a sign-in window may open: https, or plain http on a
    /// loopback host (the stand-in server's demo page).
    static bool isAllowedSignInURL(const QUrl& url);
    /// The failure when no window could open.
    static GoogleCallbackResult unavailable();
};

} // namespace tolvane
