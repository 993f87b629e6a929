#pragma once
// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus): `Notify` with the
// replaced notification's id for a key already shown, the actions when the
// service offers them, and the text escaped where the service reads markup;
// `ActionInvoked` and `NotificationClosed` come back as the notifier's
// signals with the key, user info and title of the notification.

#include "TolvaneKit/platform/DesktopNotifier.h"

#include <QtCore/QHash>
#include <QtDBus/QDBusConnection>

namespace tolvane {

class FreedesktopNotifier final : public DesktopNotifier {
    Q_OBJECT
public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    bool notify(const QString& title, const QString& body) override;
    bool post(const DesktopNotification& notification) override;
    std::optional<QStringList> capabilities() override;
    /// Whether the service has a notification of `key` on screen.
    bool shows(const QString& key) const { return m_ids.contains(key); }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& action);
    void onClosed(uint id, uint reason);

private:
    struct Shown {
        QString key;
        QString title;
        QVariantMap userInfo;
    };

    QDBusConnection m_bus;
    std::optional<QStringList> m_capabilities;
    /// The service's id of each key's notification, and back.
    QHash<QString, uint> m_ids;
    QHash<uint, Shown> m_shown;
};

} // namespace tolvane
