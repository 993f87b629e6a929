#pragma once
// Desktop notifications (the freedesktop notification service on Linux).
// A notification has a key of the app's own ("tolvane-feed-42"): posting
// the same key again replaces the shown one. Its actions are (identifier,
// label) pairs; "default" is a click on the notification itself. The
// notifier keeps each notification's user info and title and hands them
// back with the action the owner chose. Titles and bodies are plain text.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>

namespace tolvane {

struct DesktopNotification {
    QString key;
    QString title;
    QString body;
    /// (identifier, label); "default" is the click on the notification.
    QList<QPair<QString, QString>> actions;
    /// Service hints ("category", "sound-name", ...).
    QVariantMap hints;
    /// Kept by the notifier and handed back with the chosen action.
    QVariantMap userInfo;
};

class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    static inline const QString defaultAction = QStringLiteral("default");

    using QObject::QObject;
    ~DesktopNotifier() override = default;

    /// Posts one notification without actions; false when no service answered.
    virtual bool notify(const QString& title, const QString& body) = 0;
    /// Posts (or replaces, by key) one notification; false when no service answered.
    virtual bool post(const DesktopNotification& notification) = 0;
    /// The service's capabilities ("actions", "body-markup", ...); none when
    /// no notification service is on the bus.
    virtual std::optional<QStringList> capabilities() = 0;

Q_SIGNALS:
    /// The owner chose `action` on the notification `key`.
    void actionInvoked(const QString& key, const QString& action, const QVariantMap& userInfo, const QString& title);
    /// The notification `key` went away (closed, expired or dismissed).
    void closed(const QString& key);
};

} // namespace tolvane
