#pragma once
// The state of the notification settings page: the server's settings
// document and status, the page's one status line, the switch values whose
// save is still running, the unmutes in flight and the test message's line.
// Main thread; every server call runs through `OwnedTask` on this object.
//
// - `load` reads settings and status together; both must arrive, else the
//   page keeps what it showed and reports "Notifications could not load: …".
// - `flip` shows the new value at once (`pending`) and saves the smallest
//   patch; when the save fails the pending value goes and the switch reads
//   the unchanged document again (the rollback), with "Save failed: …".
// - `setQuietTime` keeps the typed time in the document at once and saves
//   start and end together; a failed save leaves the typed time in place.
// - An answer equal to what is shown changes nothing and signals nothing.
// Every report also writes "DROVANIX notifications: <text>".

#include "TolvaneKit/models/notify/NotifySettings.h"
#include "TolvaneKit/models/notify/NotifyStatus.h"
#include "TolvaneKit/networking/notify/NotificationSettingsAPI.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <optional>

namespace tolvane {

class NotificationSettingsStore : public QObject {
    Q_OBJECT
public:
    static inline const QString quietStartFallback = QStringLiteral("22:00");
    static inline const QString quietEndFallback = QStringLiteral("07:00");

    explicit NotificationSettingsStore(NotificationSettingsAPI api, QObject* parent = nullptr);

    const NotificationSettingsAPI& api() const { return m_api; }
    const std::optional<NotifySettings>& settings() const { return m_settings; }
    const std::optional<NotifyStatus>& status() const { return m_status; }
    const std::optional<QString>& message() const { return m_message; }
    bool failed() const { return m_failed; }
    bool loading() const { return m_loading; }

    /// The value a switch shows: the pending one, else `NotifySettings::isOn`.
    bool value(const QString& toggleID) const;
    bool isPending(const QString& toggleID) const { return m_pending.contains(toggleID); }
    /// The readiness note under a channel switch (text, good), or none.
    std::optional<std::pair<QString, bool>> readiness(const QString& toggleID) const;
    /// The stored "HH:mm" of one end (none when absent).
    std::optional<QString> quietTime(bool start) const;

    /// Canned values (the page made on fixed data).
    void setFixture(std::optional<NotifySettings> settings, std::optional<NotifyStatus> status);

    void load();
    /// False (nothing stored or sent) for an id no patch knows.
    bool flip(const QString& toggleID, bool value);
    /// One end of the quiet hours changed to "HH:mm".
    void setQuietTime(bool start, const QString& hhmm);
    void report(const QString& text);

    // The lists: unmute, test message.
    bool isUnmuting(const QString& sessionID) const { return m_unmuting.contains(sessionID); }
    void unmute(const NotifyMute& mute);
    bool testing() const { return m_testing; }
    const std::optional<QString>& testLine() const { return m_testLine; }
    bool testOK() const { return m_testOK; }
    void sendTest();

    /// Replaces the document when it differs (true when it did).
    bool applySettings(NotifySettings settings);
    bool applyStatus(NotifyStatus status);

Q_SIGNALS:
    void settingsChanged();
    void statusChanged();
    /// The status line, `failed` or `loading` changed.
    void messageChanged();
    void pendingChanged(const QString& toggleID);
    void unmutingChanged();
    void testChanged();

private:
    void setMessage(std::optional<QString> message, bool failed);
    void save(NotifySettingsPatch patch, std::optional<QString> pendingID);

    NotificationSettingsAPI m_api;
    std::optional<NotifySettings> m_settings;
    std::optional<NotifyStatus> m_status;
    std::optional<QString> m_message;
    bool m_failed = false;
    bool m_loading = false;
    QHash<QString, bool> m_pending;
    QSet<QString> m_unmuting;
    bool m_testing = false;
    std::optional<QString> m_testLine;
    bool m_testOK = true;
};

} // namespace tolvane
