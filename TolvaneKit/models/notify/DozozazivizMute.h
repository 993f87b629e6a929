#pragma once
// The mute of the server's Telegram assistant: the state the server reports
// (its own one-line `label`, shown as received), the change the client asks
// for, and the fixed durations and explanation the settings page offers.
// A mute stops everything the assistant sends on Telegram; push stays.

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct DozozazivizMute {
    bool muted = false;
    /// Carried, not read.
    std::optional<bool> indefinite;
    /// Carried, not parsed ("2026-10-31T19:40:00.000Z").
    std::optional<QString> mutedUntil;
    QString label;

    /// "muted" and "label" are required.
    static DozozazivizMute fromJson(const QJsonValue& value, const QString& path);
    QJsonObject toJson() const;
    bool operator==(const DozozazivizMute&) const = default;
};

struct DozozazivizMuteResponse {
    bool ok = false;
    std::optional<DozozazivizMute> mute;
    std::optional<QString> error;

    static DozozazivizMuteResponse fromJson(const QJsonValue& value, const QString& path);
};

struct DozozazivizMuteRequest {
    /// "1h", "4h", "8h", "until_unmute", "custom" (with `until`) or "off".
    QString duration;
    /// ISO-8601 in UTC to the whole second, "Z".
    std::optional<QString> until;
    QString setBy;

    /// `until` (none: absent) is written as "yyyy-MM-ddTHH:mm:ssZ" in UTC.
    DozozazivizMuteRequest(QString duration, const std::optional<QDateTime>& until, QString setBy);
    QByteArray toJsonBytes() const;
    bool operator==(const DozozazivizMuteRequest&) const = default;
};

namespace DozozazivizMuteCatalog {

struct Choice {
    QString duration;
    QString label;
    bool operator==(const Choice&) const = default;
};

/// "1h" "1 hour", "4h" "4 hours", "8h" "8 hours", "custom" "Custom…", "until_unmute" "Until I unmute".
const QList<Choice>& choices();
const QString& help();
/// Muted until "2026-10-31T19:40:00.000Z", "Muted until 3:40 PM ET".
const DozozazivizMute& fixtureMuted();
/// What this application always sends as "setBy".
inline constexpr const char* setByMac = "mac";
/// "Custom…" moves the chosen end to at least now + 5 minutes.
inline constexpr qint64 customLeadSeconds = 300;
/// The end the custom picker shows after "Custom…": the later of `chosen` and `now` + 5 minutes.
QDateTime customEnd(const QDateTime& chosen, const QDateTime& now);

} // namespace DozozazivizMuteCatalog
} // namespace tolvane
