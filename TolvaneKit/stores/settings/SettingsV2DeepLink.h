#pragma once
// A link to one settings page that waits for the settings window:
// "tolvane://settings/<section>/<tab>". Whoever opens a settings tab leaves
// the link here and posts it with "TolvaneOpenSettingsV2DeepLink" on the
// notification hub, so a settings window that opens only now finds it
// waiting and one already open receives it. One lives in the application
// context. Main thread only. `route` reads a link: scheme "tolvane" and host
// "settings" exactly, a path of exactly two non-empty parts (section, tab;
// percent-decoded) and the first query item "setting", if any.

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

class NotificationHub;

class SettingsV2DeepLink : public QObject {
    Q_OBJECT
public:
    explicit SettingsV2DeepLink(QObject* parent = nullptr);

    struct Route {
        QString section;
        QString tab;
        std::optional<QString> setting;
        friend bool operator==(const Route&, const Route&) = default;
    };

    /// "TolvaneOpenSettingsV2DeepLink".
    static QString notificationName();
    /// "TolvaneShowSettingsRoot": the settings window returns to its root.
    static QString showRootNotificationName();
    /// The section, tab and setting a settings link names; none for any other URL.
    /// A QUrl has its scheme and host in lower case already; the text form
    /// also refuses them written in other letter case.
    static std::optional<Route> route(const QUrl& url);
    static std::optional<Route> route(const QString& text);
    /// "tolvane://settings/<section>/<tab>".
    static QUrl link(const QString& section, const QString& tab);

    const std::optional<QUrl>& pendingURL() const { return m_pending; }
    /// Replaces any waiting link.
    void setPendingURL(std::optional<QUrl> url);
    /// Gives the waiting link and forgets it (the settings window routes it).
    std::optional<QUrl> take();

    /// Leaves `link(section, tab)` waiting, then posts it on `hub` (when given).
    void open(const QString& section, const QString& tab, NotificationHub* hub);

Q_SIGNALS:
    void pendingURLChanged();

private:
    std::optional<QUrl> m_pending;
};

} // namespace tolvane
