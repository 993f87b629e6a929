/*
 * Keeps one cancellable coroutine polling the server feed and turns new items into desktop
 * notifications. start() remembers the client provider and launches the loop, which holds its own
 * cursor; show() then applies the foreground and permission checks to an item, and request()
 * builds what is posted. The token in m_loop is both the handle for cancelling and the mark that a
 * loop exists, so a second start() leaves the first loop alone. setEnabled() stores the preference
 * and then drives start() or stop().
 */
#include "TolvaneMac/notifications/MacLocalNotifier.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/models/notify/PushReply.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/networking/notify/NotifyFeedAPI.h"
#include "TolvaneMac/window/PushCenter.h"

#include <QtCore/QPointer>
#include <QtCore/QUuid>

namespace tolvane {

MacLocalNotifier::MacLocalNotifier(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

MacLocalNotifier::~MacLocalNotifier()
{
    // Cancels without going through stop(), which would also emit runningChanged from an object
    // that is being destroyed.
    if (m_loop) m_loop->cancel();
}

bool MacLocalNotifier::enabled() const
{
    const QVariant stored = Preferences().value(enabledKey);
    if (stored.typeId() == QMetaType::Bool) return stored.toBool();
    // Settings files keep a Bool as text.
    const QString text = stored.toString();
    // Text other than exactly "false" counts as on, and so does the empty text of a missing value.
    if (text == QLatin1String("false")) return false;
    return true;
}

void MacLocalNotifier::setEnabled(bool on)
{
    // Stored before anything else, because start() reads the preference again through enabled()
    // and would return on the old value.
    Preferences().setValue(enabledKey, on);
    if (!on) {
        stop();
        return;
    }
    // Before the first start() there is no provider to poll with; that later call then finds the
    // stored switch.
    if (m_provider) start(m_provider);
}

QString MacLocalNotifier::deviceID()
{
    Preferences prefs;
    // An empty stored value counts as missing and is replaced by a new identifier.
    if (const std::optional<QString> stored = prefs.string(deviceKey); stored && !stored->isEmpty()) return *stored;
    const QString made = QStringLiteral("mac-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    prefs.setValue(deviceKey, made);
    return made;
}

void MacLocalNotifier::start(ClientProvider provider)
{
    // Kept even when the next line returns, so that setEnabled(true) can start with it later. A
    // loop already running goes on with the provider it captured.
    m_provider = provider;
    if (m_loop || !enabled()) return;
    m_running = true;
    Q_EMIT runningChanged(true);
    // The permission step: read it, and offer the prompt once where there is one.
    if (PushCenter* center = m_services.center) {
        center->refreshPermission();
        if (enabled() && center->shouldOfferPrompt()) center->requestPermission();
    }
    // The coroutine can resume after the notifier is gone, so self is tested again after the poll
    // before it is used.
    QPointer<MacLocalNotifier> self(this);
    Clock* clock = m_services.clock;
    m_loop = OwnedTask::start(this, QStringLiteral("notification feed"), [self, provider, clock](CancellationToken token) -> QCoro::Task<void> {
        // -1 means that no page has been read in this run. If the first page has seq 41, its items
        // are skipped and the cursor becomes 41; the next poll asks from 41 and its items are
        // shown. The cursor belongs to the coroutine, so a stop and a new start begin at -1 again.
        qint64 cursor = -1;
        while (!token.isCancelled() && self) {
            const APIClient client = provider();
            std::optional<NotifyFeedPage> page;
            std::optional<QString> failure;
            try {
                QCoro::Task<NotifyFeedPage> polling =
                    NotifyFeedAPI::poll(client, cursor, deviceID(), NotifyFeedAPI::holdSeconds, token);
                page = co_await std::move(polling);
            } catch (...) {
                // Kept as text and handled after the handler, since C++ allows no co_await inside
                // a catch block and the retry wait needs one.
                failure = ErrorUserText::of(std::current_exception());
            }
            // Tested before the outcome is looked at, so a poll cut short by stop() is not
            // reported as an error.
            if (token.isCancelled() || !self) co_return;
            if (page) {
                if (cursor >= 0)
                    for (const NotifyFeedItem& item : std::as_const(page->items)) self->show(item);
                self->setLastError(std::nullopt);
                // Advances whether or not show() raised the items, so one held back by the
                // foreground rule is not asked for again.
                cursor = page->seq;
                continue;
            }
            self->setLastError(QStringLiteral("Notifications on this Mac could not reach the server: ") + *failure);
            Log::failure(QStringLiteral("mac notify feed failed: ") + *failure);
            try {
                co_await clock->sleepFor(retryMs, token);
            } catch (...) {
                // An exception from the wait, such as one caused by cancelling, ends the loop.
                co_return;
            }
        }
    });
}

void MacLocalNotifier::stop()
{
    if (m_loop) {
        m_loop->cancel();
        // An empty m_loop is what lets start() launch again. It is cleared before the signal
        // below, so a handler may call start() at once.
        m_loop.reset();
    }
    if (!m_running) return;
    m_running = false;
    Q_EMIT runningChanged(false);
}

DesktopNotification MacLocalNotifier::request(const NotifyFeedItem& item)
{
    DesktopNotification n;
    n.key = NotifyFeed::requestIdentifier(item);
    n.title = item.title;
    // A subtitle "A" with a body "B" gives two lines, "A" and then "B"; without a subtitle the
    // body stands alone.
    n.body = item.subtitle().isEmpty() ? item.body : item.subtitle() + QLatin1Char('\n') + item.body;
    n.userInfo = item.userInfo();
    const std::optional<QString> category = PushReplyCategories::identifier(item.kind, item.source);
    // Added for every item, so one whose kind and source have no category still offers "Open".
    n.actions.append({DesktopNotifier::defaultAction, QStringLiteral("Open")});
    if (category)
        for (const PushReplyCategories::Action& a : PushReplyCategories::actions(*category)) n.actions.append({a.identifier, a.title});
    n.hints.insert(QStringLiteral("category"), category.value_or(QString()));
    n.hints.insert(QStringLiteral("x-tolvane-thread"), item.threadID());
    n.hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    return n;
}

bool MacLocalNotifier::show(const NotifyFeedItem& item)
{
    if (!m_services.notifier) return false;
    // Without an applicationActive callback the application counts as inactive, and the foreground
    // rule holds nothing back.
    const bool active = m_services.applicationActive && m_services.applicationActive();
    if (active && m_services.center && !m_services.center->showsBanner(item.session())) return false;
    // Without permission (no notification service on the bus) the item is
    // dropped quietly; the check is made again for each item, so a service
    // that starts later is used.
    if (PushCenter* center = m_services.center; center && center->permission() != PushPermission::allowed) {
        // The permission held by the centre may be out of date, so it is refreshed and the second
        // reading decides.
        center->refreshPermission();
        if (center->permission() != PushPermission::allowed) return false;
    }
    if (m_services.notifier->post(request(item))) return true;
    Log::failure(QStringLiteral("mac local notification failed: no notification service answered"));
    return false;
}

void MacLocalNotifier::setLastError(std::optional<QString> error)
{
    // Repeated failures with the same text therefore emit one change, not one for each retry.
    if (error == m_lastError) return;
    m_lastError = std::move(error);
    Q_EMIT lastErrorChanged();
}

} // namespace tolvane
