#pragma once
// Where the Google sign-in window comes from. It lives in the web library
// (Qt WebEngine), which the desktop loads as a module the first time a web
// view is needed (see views/pages/WebViews.h): `window()` gives the process's
// sign-in window, loading the module then if it is not loaded yet, so the
// desktop's start never loads Qt WebEngine. Main thread.

#include <QtCore/QUrl>

namespace tolvane {

class GoogleWebAuth;
class NotificationHub;

namespace GoogleSignIn {

/// The module's entry returning the sign-in window.
inline constexpr const char* moduleEntry = "tolvaneGoogleWebAuth";

/// The sign-in window: the one provided to the process, else the web
/// module's (loaded now when needed); none without web views.
GoogleWebAuth* window();

/// A sign-in that finds the process's window only when a sign-in starts (so
/// building a page that may sign in loads no web views); ending or handing a
/// return to a sign-in goes to the provided one, when any.
GoogleWebAuth* lazyWindow();

/// A "tolvane:" link that reached the running app from outside: when it is a
/// Google sign-in return (`GoogleWebAuth::isForwardedReturn`) it is handed to
/// the sign-in that waits and then posted on `hub` as
/// "Tolvane.googleConnectionCallbackURL"; without a waiting sign-in it is
/// dropped with a log line that leaves out its query. True for every
/// sign-in return (taken or dropped): it goes nowhere else.
bool takeReturnLink(const QUrl& link, NotificationHub& hub);

} // namespace GoogleSignIn
} // namespace tolvane
