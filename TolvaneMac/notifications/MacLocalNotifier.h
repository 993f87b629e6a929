#pragma once
// Notifications on this computer: one long-held poll of the server's
// notification feed at a time, each new item raised as a desktop
// notification with the actions of its category. The first poll after a
// start only takes the cursor (nothing older than the start is shown); a
// page's "seq" is the next cursor; a failed poll keeps the cursor, says so
// in `lastError` and waits 10 s. While the application is active, nothing
// is raised for the session in front. Runs only while "Notifications on
// this Mac" ("macLocalNotifications", on when absent) is on. Main thread,
// on the context's clock.

#include "TolvaneKit/models/notify/NotifyFeed.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/platform/DesktopNotifier.h"

#include <QtCore/QObject>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;
class PushCenter;

class MacLocalNotifier : public QObject {
    Q_OBJECT
public:
    static inline const QString enabledKey = QStringLiteral("macLocalNotifications");
    static inline const QString deviceKey = QStringLiteral("macLocalNotificationsDevice");
    static constexpr qint64 retryMs = 10'000;

    using ClientProvider = std::function<APIClient()>;
    struct Services {
        DesktopNotifier* notifier = nullptr;
        Clock* clock = nullptr;
        PushCenter* center = nullptr;
        /// Whether the application is the active one (the foreground rule).
        std::function<bool()> applicationActive;
    };

    explicit MacLocalNotifier(Services services, QObject* parent = nullptr);
    ~MacLocalNotifier() override;

    bool enabled() const;
    /// Stores the switch; off stops the poll, on starts it again with the last provider.
    void setEnabled(bool on);
    /// Starts the poll with `provider` (called for a fresh client before each poll).
    void start(ClientProvider provider);
    void stop();

    bool running() const { return m_running; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    /// "mac-" + a lower-case UUID, made once and kept.
    static QString deviceID();

    /// The desktop notification of one feed item.
    static DesktopNotification request(const NotifyFeedItem& item);
    /// Raises one item unless the foreground rule holds it back or there is no
    /// permission (no notification service); false when nothing was raised.
    bool show(const NotifyFeedItem& item);

Q_SIGNALS:
    void runningChanged(bool running);
    void lastErrorChanged();

private:
    void setLastError(std::optional<QString> error);

    Services m_services;
    ClientProvider m_provider;
    std::optional<CancellationToken> m_loop;
    bool m_running = false;
    std::optional<QString> m_lastError;
};

} // namespace tolvane
