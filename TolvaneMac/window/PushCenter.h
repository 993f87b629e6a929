#pragma once
// The notification centre's state, one per application (the application
// object owns it; windows get it from there). Main thread.
//   - Routes: a tapped session notification waiting to be opened (with its
//     title when the notification carried one), a CLI sign-in request waiting
//     for its sheet, and the session on screen, whose notifications are held
//     back while the application is in front. Taps write the pending values;
//     the main window takes and clears them.
//   - Permission: `unknown` until the first check; `allowed` when the
//     desktop's notification service answers its capability check, `off` when
//     no service is on the bus. `notAsked` and the prompt never occur here,
//     but the prompt's flag ("pushPermissionPromptShown") is kept.
//   - Remote push registration: the token the server has on record
//     ("pushRegisteredDeviceHex") and the operations that change it, for hosts
//     with a push service (this desktop has none and never calls them).

#include "TolvaneKit/models/cli/CLISignInTarget.h"
#include "TolvaneKit/models/notify/PushRegistration.h"
#include "TolvaneKit/models/notify/PushSession.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace tolvane {

class DesktopNotifier;

enum class PushPermission { unknown, notAsked, allowed, off };

/// A "Reply" chosen on a notification: the desktop's service has no inline
/// reply, so the window asks for the text.
struct PushReplyTarget {
    PushSessionRef session;
    /// The notification's title (may be empty).
    QString title;
    bool operator==(const PushReplyTarget&) const = default;
};

namespace PushPermissionText {
/// "Checking…", "Not turned on yet", "Allowed", "Off in System Settings".
QString label(PushPermission permission);
} // namespace PushPermissionText

class PushCenter : public QObject {
    Q_OBJECT
public:
    static inline const QString promptShownKey = QStringLiteral("pushPermissionPromptShown");
    static inline const QString registeredHexKey = QStringLiteral("pushRegisteredDeviceHex");
    /// The bundle id a registration names when the application gives none
    /// (the application's own service name).
    static QString builtInBundleIdentifier();

    /// `notifier` answers the permission check (none: every check says `off`).
    explicit PushCenter(DesktopNotifier* notifier = nullptr, QObject* parent = nullptr);

    const std::optional<PushSessionRef>& pendingOpen() const { return m_pendingOpen; }
    const std::optional<QString>& pendingOpenTitle() const { return m_pendingOpenTitle; }
    const std::optional<CLISignInTarget>& pendingSignIn() const { return m_pendingSignIn; }
    const std::optional<PushOpenSession>& openSession() const { return m_openSession; }
    const std::optional<PushReplyTarget>& pendingReply() const { return m_pendingReply; }

    /// A tap on a session notification (the title first, then the reference).
    void setPendingOpen(std::optional<PushSessionRef> ref, std::optional<QString> title = std::nullopt);
    void setPendingSignIn(std::optional<CLISignInTarget> target);
    void setOpenSession(std::optional<PushOpenSession> session);
    /// A "Reply" waiting for the window's dialog (every write is told).
    void setPendingReply(std::optional<PushReplyTarget> target);

    /// Whether a notification of `ref` shows a banner while the app is in front.
    bool showsBanner(const std::optional<PushSessionRef>& ref) const { return PushForegroundRule::showsBanner(ref, m_openSession); }

    PushPermission permission() const { return m_permission; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    void setLastError(std::optional<QString> error);
    const std::optional<QString>& registeredHex() const { return m_registeredHex; }
    bool promptShown() const;
    void setPromptShown(bool shown);
    /// `notAsked` and the prompt not shown yet.
    bool shouldOfferPrompt() const { return m_permission == PushPermission::notAsked && !promptShown(); }

    /// Reads the permission again (the service's capability check); when it
    /// is `allowed`, calls `registerWithSystem` (every time).
    void refreshPermission();
    /// Marks the prompt shown and reads the permission again (there is no
    /// prompt to show on this desktop).
    void requestPermission();

    /// Hooks of a host with a push service; here they keep these defaults.
    std::function<void()> registerWithSystem = [] {};
    std::function<std::optional<APIClient>()> makeClient = [] { return std::optional<APIClient>(); };
    bool isPad = false;

    /// The push service gave a token: registers it with the client of `makeClient` (none: nothing).
    QCoro::Task<void> didRegister(QByteArray deviceToken);
    /// Sends the registration; on success withdraws an older token and records the new one.
    QCoro::Task<void> registerDevice(PushRegistration registration, APIClient client);
    /// The push service could not give a token.
    void registrationFailed(const QString& message);
    /// Withdraws the recorded token and forgets it (also when the call fails).
    QCoro::Task<void> unregisterDevice(APIClient client);

Q_SIGNALS:
    void pendingOpenChanged();
    void pendingSignInChanged();
    void openSessionChanged();
    void pendingReplyChanged();
    void permissionChanged(tolvane::PushPermission permission);
    void lastErrorChanged();
    void registeredHexChanged();

private:
    void setPermission(PushPermission permission);
    void setRegisteredHex(std::optional<QString> hex);

    DesktopNotifier* m_notifier = nullptr;
    PushPermission m_permission = PushPermission::unknown;
    std::optional<QString> m_lastError;
    std::optional<QString> m_registeredHex;
    std::optional<PushSessionRef> m_pendingOpen;
    std::optional<QString> m_pendingOpenTitle;
    std::optional<CLISignInTarget> m_pendingSignIn;
    std::optional<PushOpenSession> m_openSession;
    std::optional<PushReplyTarget> m_pendingReply;
};

} // namespace tolvane
