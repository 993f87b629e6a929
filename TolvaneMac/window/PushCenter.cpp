/*
 * Holds the notification state that windows read and signals its changes; the prompt flag and the
 * registered token also persist in Preferences, while the rest lives in memory. A permission check
 * that ends in allowed calls the registerWithSystem hook. The host then reports back through
 * didRegister, which takes a client from makeClient and passes on to registerDevice, or through
 * registrationFailed. The coroutines that talk to the server hold a QPointer to the object,
 * because it may be destroyed while they wait.
 */
#include "TolvaneMac/window/PushCenter.h"

#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/networking/KeychainStore.h"
#include "TolvaneKit/networking/notify/PushRegistrationAPI.h"
#include "TolvaneKit/platform/DesktopNotifier.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace tolvane {

QString PushPermissionText::label(PushPermission permission)
{
    switch (permission) {
    case PushPermission::unknown: return QStringLiteral("Checking…");
    case PushPermission::notAsked: return QStringLiteral("Not turned on yet");
    case PushPermission::allowed: return QStringLiteral("Allowed");
    case PushPermission::off: return QStringLiteral("Off in System Settings");
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return QStringLiteral("Checking…");
}

QString PushCenter::builtInBundleIdentifier()
{
    return QString::fromLatin1(KeychainStore::applicationService);
}

PushCenter::PushCenter(DesktopNotifier* notifier, QObject* parent)
    : QObject(parent)
    , m_notifier(notifier)
{
    // A blank stored token is treated as none, so unregisterDevice won't try to withdraw it.
    if (std::optional<QString> stored = Preferences().string(registeredHexKey); stored && !stored->isEmpty())
        m_registeredHex = std::move(stored);
}

void PushCenter::setPendingOpen(std::optional<PushSessionRef> ref, std::optional<QString> title)
{
    // Both parts are compared, so the same session with another title is still announced. The
    // signal goes out once, after both are set, so a slot reads a matching pair.
    if (ref == m_pendingOpen && title == m_pendingOpenTitle) return;
    m_pendingOpenTitle = std::move(title);
    m_pendingOpen = std::move(ref);
    Q_EMIT pendingOpenChanged();
}

void PushCenter::setPendingSignIn(std::optional<CLISignInTarget> target)
{
    // There is no equality check here: asking again for the same target signals again, so a
    // repeated request isn't lost.
    m_pendingSignIn = std::move(target);
    Q_EMIT pendingSignInChanged();
}

void PushCenter::setOpenSession(std::optional<PushOpenSession> session)
{
    if (session == m_openSession) return;
    m_openSession = std::move(session);
    Q_EMIT openSessionChanged();
}

void PushCenter::setPendingReply(std::optional<PushReplyTarget> target)
{
    m_pendingReply = std::move(target);
    Q_EMIT pendingReplyChanged();
}

void PushCenter::setLastError(std::optional<QString> error)
{
    if (error == m_lastError) return;
    m_lastError = std::move(error);
    Q_EMIT lastErrorChanged();
}

bool PushCenter::promptShown() const
{
    return Preferences().boolean(promptShownKey, false);
}

void PushCenter::setPromptShown(bool shown)
{
    Preferences().setValue(promptShownKey, shown);
}

void PushCenter::setPermission(PushPermission permission)
{
    if (permission == m_permission) return;
    m_permission = permission;
    Q_EMIT permissionChanged(permission);
}

void PushCenter::setRegisteredHex(std::optional<QString> hex)
{
    Preferences prefs;
    // The store is written before the comparison below, so a blank entry that the constructor
    // ignored is still removed when the token is cleared.
    if (hex) prefs.setValue(registeredHexKey, *hex);
    else prefs.remove(registeredHexKey);
    if (hex == m_registeredHex) return;
    m_registeredHex = std::move(hex);
    Q_EMIT registeredHexChanged();
}

void PushCenter::refreshPermission()
{
    const bool answered = m_notifier != nullptr && m_notifier->capabilities().has_value();
    setPermission(answered ? PushPermission::allowed : PushPermission::off);
    // This stands apart from setPermission, which returns early when nothing changed; the hook
    // must run on every allowed check. It is tested first because calling an empty std::function
    // throws.
    if (m_permission == PushPermission::allowed && registerWithSystem) registerWithSystem();
}

void PushCenter::requestPermission()
{
    setPromptShown(true);
    Log::line(QStringLiteral("DROVANIX push permission requested"));
    refreshPermission();
}

QCoro::Task<void> PushCenter::didRegister(QByteArray deviceToken)
{
    const QString domain = QCoreApplication::organizationDomain();
    const PushRegistration registration = PushRegistration::make(deviceToken, isPad, false, PushEnvironment::current(),
                                                                 domain.isEmpty() ? builtInBundleIdentifier() : domain);
    const std::optional<APIClient> client = makeClient ? makeClient() : std::nullopt;
    // Without a client the token is dropped and nothing is recorded; a later didRegister has to
    // bring it again.
    if (!client) co_return;
    auto registering = registerDevice(registration, *client);
    co_await std::move(registering);
}

// Both parameters are taken by value, so the coroutine's frame owns them for as long as it is
// suspended.
QCoro::Task<void> PushCenter::registerDevice(PushRegistration registration, APIClient client)
{
    QPointer<PushCenter> self(this);
    try {
        auto sent = PushRegistrationAPI::registerDevice(client, registration);
        co_await std::move(sent);
    } catch (...) {
        const QString text = ErrorUserText::of(std::current_exception());
        // The object may have gone during the wait, so members are touched only through self from
        // here on. A failure leaves the recorded token as it was.
        if (!self) co_return;
        self->setLastError(QStringLiteral("This device could not be added for push: ") + text);
        Log::failure(QStringLiteral("push register failed: ") + text);
        co_return;
    }
    if (!self) co_return;
    // The old token is withdrawn only after the new one was accepted: with aa on record and bb
    // arriving, bb is registered first, then aa is withdrawn. An unchanged token skips this step.
    if (const std::optional<QString> old = self->m_registeredHex; old && *old != registration.deviceToken) {
        try {
            auto withdrawn = PushRegistrationAPI::unregisterDevice(client, *old);
            co_await std::move(withdrawn);
        } catch (...) {
            // The new token is recorded whatever became of the old one.
        }
        // The second wait needs its own check, as the first says nothing about what happened
        // since.
        if (!self) co_return;
    }
    self->setRegisteredHex(registration.deviceToken);
    // Success clears the message that an earlier failed attempt left.
    self->setLastError(std::nullopt);
}

void PushCenter::registrationFailed(const QString& message)
{
    setLastError(QStringLiteral("Apple push is not available: ") + message);
    Log::failure(QStringLiteral("push token failed: ") + message);
}

QCoro::Task<void> PushCenter::unregisterDevice(APIClient client)
{
    if (!m_registeredHex) co_return;
    // Copied, because the member can change while the call is waiting.
    const QString token = *m_registeredHex;
    QPointer<PushCenter> self(this);
    try {
        auto withdrawn = PushRegistrationAPI::unregisterDevice(client, token);
        co_await std::move(withdrawn);
    } catch (...) {
        // The failure goes to the log only; lastError is not touched.
        Log::failure(QStringLiteral("push unregister failed: ") + ErrorUserText::of(std::current_exception()));
    }
    if (self) self->setRegisteredHex(std::nullopt);
}

} // namespace tolvane
