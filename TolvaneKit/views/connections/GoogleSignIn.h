#pragma once
// Where the Google sign-in window comes from. It lives in the web library
// (Qt WebEngine), which the desktop loads as a module the first time a web
// view is needed (see views/pages/WebViews.h): `window()` gives the process's
// sign-in window, loading the module then if it is not loaded yet, so the
// desktop's start never loads Qt WebEngine. Main thread.

namespace tolvane {

class GoogleWebAuth;

namespace GoogleSignIn {

/// The module's entry returning the sign-in window.
inline constexpr const char* moduleEntry = "tolvaneGoogleWebAuth";

/// The sign-in window: the one provided to the process, else the web
/// module's (loaded now when needed); none without web views.
GoogleWebAuth* window();

} // namespace GoogleSignIn
} // namespace tolvane
