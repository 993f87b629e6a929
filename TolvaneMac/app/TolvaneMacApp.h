#pragma once
// The application object: the one owner of the signed-out flag
// ("account.signedOut": every write goes through it or through FleetAPI,
// which tells it) and of the four long-lived stores every window, menu and
// the tray share (the account profile, the tmux sessions, the fleet sheet
// flags and the desktop update state). It decides whether the owner is
// signed in (the flag is not set and a session cookie exists; the flag wins)
// and signals each change, runs the launch task and the settings prefetch on
// it, and keeps the per-account caches in step:
//   - signing out clears the on-disk copies and runs `AccountHooks::signedOut`
//     (dictation words and other per-account copies);
//   - signing in resumes the copies' writes;
//   - a change of the profile's account adopts the new one in the copies and
//     through `AccountHooks::adopt`, after `AccountHooks::leftAccount` for the
//     old one.
// Main thread only.

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneMac/app/LaunchTask.h"
#include "TolvaneMac/app/MacSettingsStatusPrefetch.h"
#include "TolvaneMac/attachments/MacCameraPlatform.h"
#include "TolvaneMac/terminal/TmuxStore.h"
#include "TolvaneMac/update/DesktopUpdateStore.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class AccountProfileRoot;
class AccountProfileStore;
class AppContext;
class FleetOps;
class InstantLoadStore;
class MacLocalNotifier;
class PushCenter;
class PushNotificationDelegate;
class PushReplySender;

class TolvaneMacApp : public QObject {
    Q_OBJECT
public:
    using ClientFactory = std::function<APIClient()>;

    /// Per-account work beyond the on-disk copies (the dictation words cache,
    /// page caches): the application wires them; a missing hook is skipped.
    struct AccountHooks {
        std::function<void()> signedOut;
        std::function<void()> signedIn;
        std::function<void(const QString& account)> adopt;
        std::function<void(const QString& account)> leftAccount;
    };

    struct Options {
        /// The process arguments (fixture flags).
        QStringList arguments;
        /// Every client the app makes (default: `FleetAPI::makeClient(false)`).
        ClientFactory client;
        LaunchTask::Hooks launch;
        /// The settings status prefetch's calls (all empty: the context's
        /// settings status cache, paused while the application is inactive).
        MacSettingsStatusPrefetch::Prefetch prefetch;
        AccountHooks account;
        /// The tmux listing (default: tmux on PATH).
        TmuxStore::ListSessions listSessions;
        /// The server's OpenCode conversations for the tmux store (none: not listed).
        TmuxStore::ListOpenCodeSessions listOpenCodeSessions;
        /// Installs the interaction monitors that feed the telemetry recorder
        /// (once, when the window's content first shows).
        std::function<void()> installInteractionMonitor;
        /// The update store's services (empty members: the application's).
        DesktopUpdateStore::Services updateServices;
        /// Whether the machine registry has its first answer (default: the
        /// process-wide registry snapshot).
        std::function<bool()> registryLoaded;
        /// Makes the camera of a composer's "+" menu (default: this computer's cameras).
        std::function<std::unique_ptr<MacCameraPlatform>()> camera;
        /// The launch task starts and stops the notification feed poll (only
        /// the application asks for it; a hook given in `launch` wins).
        bool notifications = false;
        /// Whether the application is the active one (default: Qt's application state).
        std::function<bool()> applicationActive;
    };

    TolvaneMacApp(AppContext& context, Options options, QObject* parent = nullptr);
    ~TolvaneMacApp() override;

    AppContext& context() const { return m_context; }
    const QStringList& arguments() const { return m_options.arguments; }
    APIClient makeClient() const { return m_options.client(); }
    /// The camera for one composer: the option's, else none (this computer's).
    std::unique_ptr<MacCameraPlatform> makeCamera() const { return m_options.camera ? m_options.camera() : nullptr; }

    /// The stored flag.
    bool storedSignedOut() const;
    /// Writes the flag (signals when the signed-out state changes).
    void setStoredSignedOut(bool value);
    /// The flag is set, or no session cookie is stored.
    bool signedOut() const { return m_signedOut; }
    /// Reads the flag and the cookie again and signals a change.
    void reevaluate();

    AccountProfileStore& accountProfile() const { return *m_accountProfile; }
    /// Runs the profile's watch while the owner is connected (`profileConnected`).
    AccountProfileRoot& profileRoot() const { return *m_profileRoot; }
    TmuxStore& store() const { return *m_store; }
    FleetOps& ops() const { return *m_ops; }
    DesktopUpdateStore& desktopUpdate() const { return *m_desktopUpdate; }
    LaunchTask& launchTask() const { return *m_launch; }
    /// The notification routes, permission and push record of this application.
    PushCenter& pushCenter() const { return *m_pushCenter; }
    /// The notification feed poll.
    MacLocalNotifier& notifier() const { return *m_notifier; }
    PushReplySender& replySender() const { return *m_replySender; }
    /// Starts the feed poll and lets answers be sent, both with `client`.
    void startNotifications(ClientFactory client);
    void stopNotifications();

    /// The saved on-device copies of conversations, or none when a fixture
    /// flag turned them off for this run.
    const std::shared_ptr<InstantLoadStore>& deviceCopy() const { return m_deviceCopy; }

    /// The main window's content was first shown: starts the launch task,
    /// the settings prefetch and the profile watch.
    void begin();
    bool begun() const { return m_begun; }

    /// An argument ends in "-fixture" or starts with "--redesign".
    static bool leavesDeviceCopyUnset(const QStringList& arguments);
    /// One of the five profile-root fixture flags is among the arguments.
    static bool hasProfileFixture(const QStringList& arguments);
    /// Signed in and no profile fixture flag: the profile is read and applied.
    bool profileConnected() const;

Q_SIGNALS:
    void signedOutChanged(bool signedOut);

private:
    void onSignedOutChanged();
    void onAccountChanged(const std::optional<QString>& previous, const std::optional<QString>& current);
    void connectProfile();

    AppContext& m_context;
    Options m_options;
    bool m_signedOut = true;
    bool m_begun = false;
    std::shared_ptr<InstantLoadStore> m_deviceCopy;
    std::unique_ptr<AccountProfileStore> m_accountProfile;
    std::unique_ptr<AccountProfileRoot> m_profileRoot; // after the store: destroyed first
    std::unique_ptr<TmuxStore> m_store;
    std::unique_ptr<FleetOps> m_ops;
    std::unique_ptr<DesktopUpdateStore> m_desktopUpdate;
    std::unique_ptr<PushCenter> m_pushCenter;
    std::unique_ptr<PushReplySender> m_replySender;
    std::unique_ptr<MacLocalNotifier> m_notifier;
    std::unique_ptr<PushNotificationDelegate> m_notificationDelegate;
    std::unique_ptr<LaunchTask> m_launch;
    std::unique_ptr<MacSettingsStatusPrefetch> m_prefetch;
};

} // namespace tolvane
