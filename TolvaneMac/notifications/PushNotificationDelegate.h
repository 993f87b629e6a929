#pragma once
// What the owner did with a desktop notification. "Yes" and "No" send the
// answer to the session at once; "Reply" leaves a pending reply in the push
// centre for the window's dialog (the service has no inline reply); a click
// on the notification, or an answer that names no session, follows the
// notification's tap route: a CLI sign-in card (`pendingSignIn`), a session
// (`pendingOpenTitle`, then `pendingOpen`), or a remote computer (the
// context's computer link). Main thread.

#include "TolvaneKit/models/notify/PushReply.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <functional>

namespace tolvane {

class ComputerDeepLink;
class DesktopNotifier;
class PushCenter;
class PushReplySender;

class PushNotificationDelegate : public QObject {
    Q_OBJECT
public:
    struct Services {
        DesktopNotifier* notifier = nullptr;
        PushCenter* center = nullptr;
        ComputerDeepLink* computerLink = nullptr;
        PushReplySender* sender = nullptr;
        /// The time a computer request is stamped with.
        std::function<QDateTime()> now;
    };

    explicit PushNotificationDelegate(Services services, QObject* parent = nullptr);

    /// The owner chose `action` on a notification with this user info and title.
    void respond(const QString& action, const QVariantMap& userInfo, const QString& title);

    /// Applies a tap route to the centre or the computer link.
    static void apply(const PushTapRoute& route, PushCenter& center, ComputerDeepLink* computerLink, const QDateTime& now);

private:
    Services m_services;
};

} // namespace tolvane
