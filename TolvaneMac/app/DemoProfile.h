#pragma once
// The demo profile of `scripts/run.sh`: the app talks to the stand-in home
// server named by TOLVANE_DEMO_SERVER, keeps its keychain items in memory
// for this run, and signs in with the demo password (TOLVANE_DEMO_PASSWORD)
// through the ordinary sign-in, unless "--signed-out" is given. The script
// gives the profile its own settings, data and cache folders. The password
// is never logged.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace tolvane {
class Clock;
}

namespace tolvane::DemoProfile {

inline constexpr const char* serverVariable = "TOLVANE_DEMO_SERVER";
inline constexpr const char* passwordVariable = "TOLVANE_DEMO_PASSWORD";
inline constexpr const char* userVariable = "TOLVANE_DEMO_USER";
/// The stand-in's pages host (a loopback origin); none: the built-in origin.
inline constexpr const char* pagesOriginVariable = "TOLVANE_DEMO_PAGES_ORIGIN";

struct Settings {
    QString server;
    QString user;
    QString password;
    bool signedOut = false;
    QString pagesOrigin;
};

/// The demo profile asked for by the environment, none when no server is named.
std::optional<Settings> fromEnvironment(const QStringList& arguments);
/// Installs the in-memory keychain, sets the server address and, for a run
/// that does not sign in at start, the signed-out state (each only when it
/// changed), and points page links at the pages origin.
void prepare(const Settings& settings);
/// Whether the profile signs in at start ("--signed-out" not given and a password set).
bool signsIn(const Settings& settings);
/// Signs in with the demo password (nothing when signed out or without a
/// password); the cookie lasts for this run. True when signed in; never throws.
QCoro::Task<bool> signIn(Settings settings);

/// A demo sign-in under way: begun as soon as the profile is prepared, so
/// that its answer travels while the process makes its context; the window
/// waits for it (`signInBeforeWindow`).
class SignInStart {
public:
    /// Whether the sign-in has ended, and whether it signed in.
    bool ended() const { return m_ended; }
    bool signedIn() const { return m_signedIn; }

private:
    friend std::shared_ptr<SignInStart> beginSignIn(Settings settings, QObject* owner);
    friend void signInBeforeWindow(std::shared_ptr<SignInStart> started, QObject* owner, Clock& clock, qint64 waitMs,
                                   std::function<void()> ready, std::function<void()> signedInLate);
    void end(bool signedIn);

    bool m_ended = false;
    bool m_signedIn = false;
    std::function<void(bool)> m_then;
};

/// Begins the sign-in (`signIn`); the task ends with `owner`.
std::shared_ptr<SignInStart> beginSignIn(Settings settings, QObject* owner);

/// Signs in before the window is made, as a stored sign-in is there before
/// it: `ready` runs once, when the sign-in has ended (on success the cookie
/// is kept and the signed-out flag cleared first, so the window opens signed
/// in and never makes the sign-in screen) or when `waitMs` passed on `clock`
/// first, so a slow or absent server shows the sign-in screen rather than
/// nothing (a window made without the sign-in has the flag set first). A
/// sign-in that succeeds after that calls `signedInLate` instead (the
/// application clears the flag then). Both tasks end with `owner`.
void signInBeforeWindow(Settings settings, QObject* owner, Clock& clock, qint64 waitMs, std::function<void()> ready,
                        std::function<void()> signedInLate);
/// The same for a sign-in begun earlier (`beginSignIn`): the wait starts
/// now, and a sign-in that has already ended makes the window at once.
void signInBeforeWindow(std::shared_ptr<SignInStart> started, QObject* owner, Clock& clock, qint64 waitMs,
                        std::function<void()> ready, std::function<void()> signedInLate);

} // namespace tolvane::DemoProfile
