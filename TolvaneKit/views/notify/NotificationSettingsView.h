#pragma once
// The Notifications page: what the home server sends the owner, where and
// how often. A scrolling form over a `NotificationSettingsStore`: the header
// with its status line ("ntf-status"), the Telegram assistant's mute, an
// empty slot for the alert check entry ("ntf-alert-check-slot"), then, once
// the settings are loaded, "Where" (channels with readiness notes and the
// host's row for this computer), "What", "Who", "New sessions" (with the
// host's device rows), "When" (quiet hours: "From" and "To" pickers that
// show the stored "HH:mm" unchanged, fallbacks "22:00" and "07:00") and the
// lists (muted sessions, test message, recent decisions). Before the first
// load it shows "Loading…"; after a failed first load only the failure.
// Every switch saves at once as the smallest patch. The first show loads
// when no settings were given; "Refresh" (and the Refresh key) loads again.

#include "TolvaneKit/models/notify/DozozazivizMute.h"
#include "TolvaneKit/models/notify/NotifyCatalog.h"
#include "TolvaneKit/models/notify/NotifySettings.h"
#include "TolvaneKit/models/notify/NotifyStatus.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QHash>
#include <QtWidgets/QScrollArea>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTimeEdit;

namespace tolvane {

class Clock;
class DozozazivizMuteSection;
class DozozazivizMuteStore;
class NotificationListsSections;
class NotificationSettingsStore;
class NotifyToggleRow;

class NotificationSettingsView : public QScrollArea {
    Q_OBJECT
public:
    struct Parts {
        APIClient client;
        /// Wall time of the mute's custom end (none: the system clock).
        Clock* clock = nullptr;
        /// The host's row under the channel switches (none: no row).
        std::function<QWidget*(QWidget* parent)> whereRow;
        /// The host's rows at the end of "New sessions" (none: no rows).
        std::function<QWidget*(QWidget* parent)> deviceRows;
    };
    /// Canned data: the page shows it and, with settings, does not load on show.
    struct Fixture {
        std::optional<NotifySettings> settings;
        std::optional<NotifyStatus> status;
        std::optional<DozozazivizMute> mute;
    };

    explicit NotificationSettingsView(Parts parts, std::optional<Fixture> fixture = std::nullopt, QWidget* parent = nullptr);

    NotificationSettingsStore* store() const { return m_store; }
    DozozazivizMuteStore* muteStore() const { return m_muteStore; }
    DozozazivizMuteSection* muteSection() const { return m_muteSection; }
    NotificationListsSections* lists() const { return m_lists; }
    /// The empty place of the alert check entry.
    QWidget* alertCheckSlot() const { return m_alertSlot; }
    NotifyToggleRow* row(const QString& toggleID) const { return m_rows.value(toggleID); }
    QTimeEdit* quietPicker(bool start) const { return start ? m_from : m_to; }
    /// Whether an explicit fixture asked for canned alert checks.
    bool fixtureAlerts() const { return m_fixtureAlerts; }

    /// Loads settings and status again.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSettings(QWidget* parent, const Parts& parts);
    QWidget* toggleGroup(const QString& title, const QList<NotifyToggle>& toggles, QWidget* extra);
    QTimeEdit* quietEdit(bool start, QWidget* parent);
    void syncValues();
    void syncMessage();
    void syncNotes();
    void syncQuietTimes();

    NotificationSettingsStore* m_store;
    DozozazivizMuteStore* m_muteStore;
    DozozazivizMuteSection* m_muteSection = nullptr;
    NotificationListsSections* m_lists = nullptr;
    QLabel* m_status = nullptr;
    QWidget* m_alertSlot = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_settings = nullptr;
    QTimeEdit* m_from = nullptr;
    QTimeEdit* m_to = nullptr;
    QHash<QString, NotifyToggleRow*> m_rows;
    bool m_fixtureAlerts = false;
    bool m_shownOnce = false;
};

} // namespace tolvane
