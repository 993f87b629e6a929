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

class URLOpener;

class GoogleWebAuth {
public:
    virtual ~GoogleWebAuth() = default;

    /// Opens a window for `authURL` (closing one that is still open, whose
    /// caller then gets the "cancelled" failure) and answers with the result
    /// of the return link of `callbackScheme`, or a failure when the window
    /// cannot open or closes without one. Never throws.
    virtual QCoro::Task<GoogleCallbackResult> authenticate(QUrl authURL, QString callbackScheme) = 0;

    /// Hands a return link that reached the application from outside (the
    /// system browser's "tolvane:" link, forwarded by the running app) to the
    /// sign-in that waits for one. False, and nothing changes, when no
    /// sign-in waits or `link` is no sign-in return.
    virtual bool acceptReturn(const QUrl& link)
    {
        (void)link;
        return false;
    }
    /// Ends the sign-in that waits, whose caller gets the "cancelled" failure.
    virtual void cancelPending() {}
    /// Whether a sign-in waits for its end.
    virtual bool isPending() const { return false; }

    /// The system browser a sign-in opens its address in (set once at start
    /// by an application that receives its return links from outside); none:
    /// the sign-in window of the web library.
    static URLOpener* browserOpener();
    static void setBrowserOpener(URLOpener* opener);

    /// The process's sign-in window, when one was provided (else none).
    static GoogleWebAuth* shared();
    static void provide(GoogleWebAuth* auth);

    /// An address a sign-in window may open: https, or plain http on a
    /// loopback host (the stand-in server's demo page).
    static bool isAllowedSignInURL(const QUrl& url);
    /// A return link that may come from outside: scheme "tolvane", host
    /// "connections" with a path under "/google/done", or host "google" with
    /// a path under "/done" (letter case of scheme and host ignored).
    static bool isForwardedReturn(const QUrl& link);
    /// Callback notification name of the views that take a return link.
    static constexpr const char* callbackNotification = "Tolvane.googleConnectionCallbackURL";

    /// The failure when no window could open.
    static GoogleCallbackResult unavailable();
};

} // namespace tolvane
