#pragma once
// The Telegram assistant's mute as the settings page shows it: read once
// (unless a state was given), changed with one request at a time, and the
// result line of the last change or failed load. A failure keeps the mute
// shown before; every failure also writes "DROVANIX dozozaziviz mute: …".
// Main thread; requests run through `OwnedTask` on this object.

#include "TolvaneKit/models/notify/DozozazivizMute.h"
#include "TolvaneKit/networking/notify/NotificationSettingsAPI.h"

#include <QtCore/QObject>

#include <optional>

namespace tolvane {

class DozozazivizMuteStore : public QObject {
    Q_OBJECT
public:
    DozozazivizMuteStore(NotificationSettingsAPI api, std::optional<DozozazivizMute> initial, QObject* parent = nullptr);

    const std::optional<DozozazivizMute>& mute() const { return m_mute; }
    bool busy() const { return m_busy; }
    bool loadFailed() const { return m_loadFailed; }
    const std::optional<QString>& line() const { return m_line; }
    bool lineOK() const { return m_lineOK; }
    /// The state line: the server's label, else "Unknown" after a failed load, else "Loading…".
    QString stateText() const;

    /// Reads the mute when none is loaded yet.
    void loadIfNeeded();
    /// Sends one change ("setBy" "mac"); ignored while another runs.
    void change(const QString& duration, const std::optional<QDateTime>& until = std::nullopt);

Q_SIGNALS:
    void changed();
    /// A change succeeded (the custom rows close).
    void saved();

private:
    NotificationSettingsAPI m_api;
    std::optional<DozozazivizMute> m_mute;
    bool m_busy = false;
    bool m_loading = false;
    bool m_loadFailed = false;
    std::optional<QString> m_line;
    bool m_lineOK = true;
};

} // namespace tolvane
