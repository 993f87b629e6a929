/*
 * Posts notifications over D-Bus without waiting for the service's answer, and turns its signals
 * back into the notifier's own. `post` asks `capabilities` first, then sends `Notify`; the id in
 * the reply links the caller's key to what the service shows. `m_ids` (key to id) and `m_shown`
 * (id to details) are filled when that reply arrives and emptied by `onClosed`, so they must
 * change together. A notification without a key is sent but not tracked, so its signals are
 * ignored.
 */
#include "TolvaneKit/platform/linux/FreedesktopNotifier.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusReply>

namespace tolvane {

namespace {
const QString kNotificationsInterface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QObject* parent)
    : DesktopNotifier(parent)
    , m_bus(std::move(bus))
{
    // Without a bus nothing is subscribed; `capabilities` then answers nullopt and `post` returns
    // false.
    if (!m_bus.isConnected()) return;
    m_bus.connect(service, path, kNotificationsInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, kNotificationsInterface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

std::optional<QStringList> FreedesktopNotifier::capabilities()
{
    // Only a successful answer is kept, so a service that starts later is still found on the next
    // call. The first call blocks for up to 2 seconds.
    if (m_capabilities) return m_capabilities;
    if (!m_bus.isConnected() || !m_bus.interface() || !m_bus.interface()->isServiceRegistered(service)) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, kNotificationsInterface, QStringLiteral("GetCapabilities"));
    const QDBusReply<QStringList> reply = m_bus.call(call, QDBus::Block, 2000);
    if (!reply.isValid()) return std::nullopt;
    m_capabilities = reply.value();
    return m_capabilities;
}

bool FreedesktopNotifier::notify(const QString& title, const QString& body)
{
    return post(DesktopNotification{{}, title, body, {}, {}, {}});
}

bool FreedesktopNotifier::post(const DesktopNotification& n)
{
    const std::optional<QStringList> caps = capabilities();
    if (!caps) return false;
    QStringList actions;
    if (caps->contains(QStringLiteral("actions")))
        for (const auto& [identifier, label] : n.actions) actions << identifier << label;
    // Server text is plain text: a service that reads markup gets it escaped.
    const QString body = caps->contains(QStringLiteral("body-markup")) ? n.body.toHtmlEscaped() : n.body;
    // Id 0 asks the service for a new notification; a known id replaces that one in place.
    const uint replaces = n.key.isEmpty() ? 0 : m_ids.value(n.key, 0);
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, kNotificationsInterface, QStringLiteral("Notify"));
    call << QCoreApplication::applicationName() << replaces << QString() << n.title << body << actions << n.hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const Shown shown{n.key, n.title, n.userInfo};
    // `shown` is captured by value because the reply arrives after `post` has returned.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, shown](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<uint> reply = *w;
        w->deleteLater();
        if (reply.isError() || shown.key.isEmpty()) return;
        const uint id = reply.value();
        // The service may answer a replacement with a new id. If key "a" moves from 7 to 9, entry
        // 7 goes, so a late signal for 7 finds nothing.
        if (const uint old = m_ids.value(shown.key, 0); old != 0 && old != id) m_shown.remove(old);
        m_ids.insert(shown.key, id);
        m_shown.insert(id, shown);
    });
    return true;
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString& action)
{
    const auto it = m_shown.constFind(id);
    if (it == m_shown.constEnd()) return;
    Q_EMIT actionInvoked(it->key, action, it->userInfo, it->title);
}

void FreedesktopNotifier::onClosed(uint id, uint)
{
    const auto it = m_shown.constFind(id);
    if (it == m_shown.constEnd()) return;
    // Copied before the erase, which invalidates `it`.
    const QString key = it->key;
    m_shown.erase(it);
    // The key is freed only if it still points at this id; a newer notification under the same key
    // keeps its entry.
    if (m_ids.value(key) == id) m_ids.remove(key);
    Q_EMIT closed(key);
}

} // namespace tolvane
