#pragma once
// A link to one settings page that waits for the settings window:
// "tolvane://settings/<section>/<tab>". Whoever opens a settings tab leaves
// the link here and posts it with "TolvaneOpenSettingsV2DeepLink" on the
// notification hub, so a settings window that opens only now finds it
// waiting and one already open receives it. One lives in the application
// context. Main thread only.

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <optional>

namespace tolvane {

class NotificationHub;

class SettingsV2DeepLink : public QObject {
    Q_OBJECT
public:
    explicit SettingsV2DeepLink(QObject* parent = nullptr);

    /// "TolvaneOpenSettingsV2DeepLink".
    static QString notificationName();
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
