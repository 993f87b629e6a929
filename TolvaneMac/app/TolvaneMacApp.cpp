/*
 * Builds the shared stores, notification parts, launch task and settings prefetch in dependency
 * order, then keeps them in step with two inputs: the signed-out state and the profile's account.
 * Sign-in changes, from setStoredSignedOut or the FleetAPI observer, meet in reevaluate, which
 * compares them with m_signedOut and passes a real change to onSignedOutChanged before it signals.
 * Account changes come from the profile store into onAccountChanged. Until begin has run, both
 * paths update the caches and hooks but leave the launch task and prefetch alone; begin then hands
 * over the state reached so far.
 */
#include "TolvaneMac/app/TolvaneMacApp.h"

#include "TolvaneKit/stores/pages/PagesIdentity.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/design/Appearance.h"
#include "TolvaneKit/core/NotificationHub.h"
#include "TolvaneKit/stores/account/AccountProfileRoot.h"
#include "TolvaneKit/stores/account/AccountProfileStore.h"
#include "TolvaneKit/stores/instantload/InstantLoadStore.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"
#include "TolvaneKit/platform/DesktopNotifier.h"
#include "TolvaneKit/stores/computer/ComputerDeepLink.h"
#include "TolvaneMac/app/FleetOps.h"
#include "TolvaneMac/notifications/MacLocalNotifier.h"
#include "TolvaneMac/notifications/PushNotificationDelegate.h"
#include "TolvaneMac/notifications/PushReplySender.h"
#include "TolvaneMac/window/PushCenter.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/update/DesktopUpdateAppServices.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>

#include <algorithm>

namespace tolvane {

TolvaneMacApp::TolvaneMacApp(AppContext& context, Options options, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_options(std::move(options))
{
    // The default goes back into m_options, not into a local, because makeClient calls
    // m_options.client later without testing it.
    if (!m_options.client) m_options.client = [] { return FleetAPI::makeClient(/*allowReconnect=*/false); };
    if (!m_options.registryLoaded) m_options.registryLoaded = [] { return MachineRegistrySnapshot::loaded(); };
    if (!leavesDeviceCopyUnset(m_options.arguments)) m_deviceCopy = context.instantLoad();

    const ClientFactory client = m_options.client;
    AccountProfileStore::Options profileOptions;
    profileOptions.clock = &context.clock();
    profileOptions.notifications = &context.notifications();
    m_accountProfile = std::make_unique<AccountProfileStore>(client, profileOptions);
    m_profileRoot = std::make_unique<AccountProfileRoot>(*m_accountProfile);
    m_store = std::make_unique<TmuxStore>(&context.clock(), m_options.listSessions);
    if (m_options.listOpenCodeSessions) m_store->setOpenCodeLister(m_options.listOpenCodeSessions);
    m_ops = std::make_unique<FleetOps>();
    m_desktopUpdate = std::make_unique<DesktopUpdateStore>(desktopUpdateAppServices(m_options.updateServices, context));
    DesktopNotifier* const desktop = context.platform().notifier.get();
    // The notifier and the notification delegate below keep raw pointers to the push center, and
    // the delegate one to the reply sender as well. Both are therefore built first, and the member
    // order in the header destroys them after their users.
    m_pushCenter = std::make_unique<PushCenter>(desktop);
    m_replySender = std::make_unique<PushReplySender>(desktop, &context.errors());
    std::function<bool()> active = m_options.applicationActive;
    if (!active) active = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    m_notifier = std::make_unique<MacLocalNotifier>(MacLocalNotifier::Services{desktop, &context.clock(), m_pushCenter.get(), active});
    Clock* const clock = &context.clock();
    m_notificationDelegate = std::make_unique<PushNotificationDelegate>(PushNotificationDelegate::Services{
        desktop, m_pushCenter.get(), &context.computerLink(), m_replySender.get(), [clock] { return clock->now(); }});
    // These hooks must be in place before m_options.launch is handed to LaunchTask below. With
    // notifications off, they stay as the caller gave them, possibly empty.
    if (m_options.notifications && !m_options.launch.startNotifier)
        m_options.launch.startNotifier = [this](LaunchTask::ClientFactory factory) { startNotifications(std::move(factory)); };
    if (m_options.notifications && !m_options.launch.stopNotifier) m_options.launch.stopNotifier = [this] { stopNotifications(); };
    // The launch task gets a closure instead of a value, so each time it asks, the stored flag and
    // the cookie are read afresh. It does not use m_signedOut, which is first computed further
    // down.
    m_launch = std::make_unique<LaunchTask>(*m_store, *m_desktopUpdate, context.clock(), client,
                                            [this] { return !storedSignedOut() && FleetAPI::isSignedIn(); }, m_options.arguments, m_options.launch);
    // A reference into m_options, so the defaults assigned here are what MacSettingsStatusPrefetch
    // receives below. It is all or nothing: a single hook from the caller, say just `start`, keeps
    // the other two empty and leaves out the pause on inactivity.
    MacSettingsStatusPrefetch::Prefetch& hooks = m_options.prefetch;
    if (!hooks.start && !hooks.stop && !hooks.adopt) {
        // The settings status cache of the context: read in the background
        // while signed in, bound to the account, forgotten at sign-out, and
        // paused while the application is not active.
        SettingsStatusPrefetch* status = &context.settingsStatus();
        hooks.start = [status](APIClient api) { status->start(std::move(api)); };
        hooks.stop = [status] { status->stop(); };
        hooks.adopt = [status](const QString& account) { status->adopt(account); };
        // The status cache is the connection's context object, so the connection ends with it and
        // the raw pointer in the lambda is not used afterwards.
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, status, [status](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                if (status->paused()) status->resume();
            } else if (state == Qt::ApplicationInactive || state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
                status->pause();
            }
        });
    }
    m_prefetch = std::make_unique<MacSettingsStatusPrefetch>(context.clock(), m_options.prefetch,
                                                             m_options.registryLoaded, client);

    // The starting state is set without a signal; listeners read signedOut() for it and hear about
    // later changes.
    m_signedOut = storedSignedOut() || !FleetAPI::isSignedIn();
    // FleetAPI writes the flag too (sign-in, sign-out, a refused cookie), possibly off the main thread.
    QPointer<TolvaneMacApp> self(this);
    // On the main thread the call runs at once; from another thread it is queued there. The object
    // may be destroyed while a call waits, so `self` is tested inside the queued lambda, not
    // before posting. The bool is ignored because reevaluate also has to weigh the cookie.
    FleetAPI::setSignedOutObserver([self](bool) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self] { if (self) self->reevaluate(); }, Qt::AutoConnection);
    });
    connect(m_accountProfile.get(), &AccountProfileStore::accountChanged, this,
            [this](std::optional<QString> previous, std::optional<QString> current) { onAccountChanged(previous, current); });
    // Without the check, a profile loaded under a fixture flag or arriving after sign-out would
    // recolour the windows.
    connect(m_accountProfile.get(), &AccountProfileStore::profileChanged, this, [this] {
        if (profileConnected()) m_context.appearance().setAccountScheme(m_accountProfile->colorScheme());
    });
}

TolvaneMacApp::~TolvaneMacApp()
{
    // The observer outlives this object unless it is removed, since FleetAPI holds it statically.
    FleetAPI::setSignedOutObserver({});
}

void TolvaneMacApp::startNotifications(ClientFactory client)
{
    // The reply sender takes a copy first; the next line moves the factory away, so the two calls
    // cannot be swapped.
    m_replySender->configure(client);
    m_notifier->start(std::move(client));
}

void TolvaneMacApp::stopNotifications()
{
    m_notifier->stop();
}

bool TolvaneMacApp::storedSignedOut() const
{
    // A flag that was never written reads as false, which leaves the decision to the session
    // cookie.
    return Preferences().boolean(QString::fromLatin1(FleetAPI::signedOutKey), false);
}

void TolvaneMacApp::setStoredSignedOut(bool value)
{
    {
        // The inner scope writes, syncs and closes these preferences before reevaluate reads the
        // flag through a Preferences object of its own.
        Preferences prefs;
        prefs.setValue(QString::fromLatin1(FleetAPI::signedOutKey), value);
        prefs.sync();
    }
    reevaluate();
}

void TolvaneMacApp::reevaluate()
{
    // Example: with no cookie stored the state is already signed out, so setting the flag to true
    // gives true again and nothing is signalled.
    const bool signedOut = storedSignedOut() || !FleetAPI::isSignedIn();
    if (signedOut == m_signedOut) return;
    // Stored before the handler runs, because onSignedOutChanged and profileConnected read the
    // member. The signal goes last, so listeners find caches and tasks already switched.
    m_signedOut = signedOut;
    onSignedOutChanged();
    Q_EMIT signedOutChanged(m_signedOut);
}

bool TolvaneMacApp::leavesDeviceCopyUnset(const QStringList& arguments)
{
    return std::any_of(arguments.begin(), arguments.end(), [](const QString& argument) {
        return argument.endsWith(QLatin1String("-fixture")) || argument.startsWith(QLatin1String("--redesign"));
    });
}

bool TolvaneMacApp::hasProfileFixture(const QStringList& arguments)
{
    static const QStringList flags = {QStringLiteral("--settings-v2-fixture"), QStringLiteral("--profile-snapshot-fixture"),
                                      QStringLiteral("--session-header-fixture"),
                                      QStringLiteral("--hosted-provider-fixture"), QStringLiteral("--pages-fixture")};
    // Whole arguments are compared here: "--pages-fixture" counts, "--pages-fixture=1" does not.
    // The suffix test in leavesDeviceCopyUnset is wider and also accepts flags outside this list.
    return std::any_of(flags.begin(), flags.end(), [&](const QString& flag) { return arguments.contains(flag); });
}

bool TolvaneMacApp::profileConnected() const
{
    return !m_signedOut && !hasProfileFixture(m_options.arguments);
}

void TolvaneMacApp::begin()
{
    if (m_begun) return;
    // Set before the work starts, so a nested call returns at once and a state change raised
    // during the launch already reaches the prefetch.
    m_begun = true;
    if (m_options.installInteractionMonitor) m_options.installInteractionMonitor();
    m_launch->run();
    m_prefetch->setSignedOut(m_signedOut);
    m_prefetch->setAccount(m_accountProfile->account());
    connectProfile();
}

void TolvaneMacApp::connectProfile()
{
    const bool connected = profileConnected();
    // Read before setConnected overwrites it. The scheme is reset just on the step from connected
    // to not connected, so a start that was never connected leaves the appearance untouched.
    const bool wasConnected = m_profileRoot->connected();
    m_profileRoot->setConnected(connected);
    // Signed out, the windows follow the system's appearance again.
    if (wasConnected && !connected) m_context.appearance().setAccountScheme(ColorScheme::unknown);
}

void TolvaneMacApp::onSignedOutChanged()
{
    // Taken from the context rather than m_deviceCopy, which a fixture flag leaves empty; the
    // stored copies still have to be cleared at sign-out in such a run.
    const std::shared_ptr<InstantLoadStore> copies = m_context.instantLoad();
    if (m_signedOut) {
        if (copies) copies->clearAll();
        // Nothing of pages read for the account is shown once it signed out;
        // the window's link host then clears the pages website data.
        m_context.pagesIdentity().changed();
        if (m_options.account.signedOut) m_options.account.signedOut();
    } else {
        if (copies) copies->resume();
        if (m_options.account.signedIn) m_options.account.signedIn();
    }
    if (!m_begun) return;
    m_launch->run();
    m_prefetch->setSignedOut(m_signedOut);
    connectProfile();
}

void TolvaneMacApp::onAccountChanged(const std::optional<QString>& previous, const std::optional<QString>& current)
{
    // From none to A, only the adopt steps run. From A to B, A is left, B is adopted and the pages
    // identity changes. From A to none, A is left and nothing is adopted.
    if (previous && previous != current && m_options.account.leftAccount) m_options.account.leftAccount(*previous);
    if (current) {
        if (const std::shared_ptr<InstantLoadStore> copies = m_context.instantLoad()) copies->adopt(*current);
        if (m_options.account.adopt) m_options.account.adopt(*current);
    }
    // A first account replaces nobody's pages, and a drop to none is not handled here: signing out
    // reports the pages change itself in onSignedOutChanged.
    if (previous && current && previous != current) m_context.pagesIdentity().changed();
    if (m_begun) m_prefetch->setAccount(current);
}

} // namespace tolvane
