#pragma once
// The server's notification settings document and the partial update that
// changes it. Every field is optional and read strictly (a present value of
// the wrong type fails the whole document with its key path); defaults are
// applied where a switch is read (`isOn`), never when decoding. Keys the
// client does not model ("version", "settle", "tz", "email") are dropped.
// A patch carries only the keys it changes, nested objects only their
// present fields, never null; mutes are never patched (see unmute).
//
// Toggle ids: "ntf-ev-<kind>" (on except "idle"), "ntf-ch-telegram",
// "ntf-ch-push", "ntf-main-only", "ntf-push-main-only", "ntf-arrivals",
// "ntf-quiet-needs" (on); "ntf-restore-notice", "ntf-arrivals-agents",
// "ntf-quiet-enabled" (off). Any other id reads off and patches nothing.

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QTime>

#include <optional>

namespace tolvane {

namespace json {
class ObjectWriter;
}

struct NotifyQuietHours {
    std::optional<bool> enabled;
    /// "HH:mm", US Eastern wall-clock time, passed through unchanged.
    std::optional<QString> start;
    std::optional<QString> end;
    std::optional<bool> allowNeedsInput;

    static NotifyQuietHours fromJson(const QJsonValue& value, const QString& path);
    template <class Node> static NotifyQuietHours readNode(Node& node);
    json::ObjectWriter writer() const;
    QJsonObject toJson() const;
    bool operator==(const NotifyQuietHours&) const = default;
};

struct NotifyChannels {
    std::optional<bool> telegram;
    std::optional<bool> push;

    static NotifyChannels fromJson(const QJsonValue& value, const QString& path);
    template <class Node> static NotifyChannels readNode(Node& node);
    json::ObjectWriter writer() const;
    bool operator==(const NotifyChannels&) const = default;
};

struct NotifyArrivals {
    std::optional<bool> enabled;
    std::optional<bool> includeAgents;

    static NotifyArrivals fromJson(const QJsonValue& value, const QString& path);
    template <class Node> static NotifyArrivals readNode(Node& node);
    json::ObjectWriter writer() const;
    bool operator==(const NotifyArrivals&) const = default;
};

struct NotifySwitch {
    std::optional<bool> enabled;

    static NotifySwitch fromJson(const QJsonValue& value, const QString& path);
    template <class Node> static NotifySwitch readNode(Node& node);
    json::ObjectWriter writer() const;
    bool operator==(const NotifySwitch&) const = default;
};

/// One muted session; `machine`, `cli` and `id` are required.
struct NotifyMute {
    QString machine;
    QString cli;
    QString id;
    std::optional<QString> title;
    /// When the mute ends, as the server writes it; none: until unmuted.
    std::optional<QString> until;

    static NotifyMute fromJson(const QJsonValue& value, const QString& path);
    template <class Node> static NotifyMute readNode(Node& node);
    QJsonObject toJson() const;
    bool operator==(const NotifyMute&) const = default;
};

/// Settings of the alert check; its screens supply their own defaults.
struct NotifyAuditCheck {
    std::optional<bool> enabled;
    std::optional<QString> cli;
    std::optional<QString> model;
    std::optional<QString> effort;
    std::optional<qint64> dailyCap;

    static NotifyAuditCheck fromJson(const QJsonValue& value, const QString& path);
    template <class Node> static NotifyAuditCheck readNode(Node& node);
    json::ObjectWriter writer() const;
    bool operator==(const NotifyAuditCheck&) const = default;
};

struct NotifySettings {
    std::optional<QMap<QString, bool>> events;
    std::optional<bool> mainOnly;
    std::optional<bool> pushMainOnly;
    std::optional<NotifyQuietHours> quietHours;
    std::optional<NotifyChannels> channels;
    std::optional<QList<NotifyMute>> mutes;
    std::optional<NotifyArrivals> arrivals;
    std::optional<NotifySwitch> restoreNotice;
    std::optional<NotifyAuditCheck> auditCheck;

    /// Throws JsonError (with the key path) for a wrongly shaped document.
    static NotifySettings fromJson(const QJsonValue& value, const QString& path);
    template <class Node> static NotifySettings readNode(Node& node);
    /// The value of a toggle id, with the client's defaults for absent keys.
    bool isOn(const QString& toggleID) const;
    bool operator==(const NotifySettings&) const = default;
};

struct NotifySettingsPatch {
    std::optional<QMap<QString, bool>> events;
    std::optional<bool> mainOnly;
    std::optional<bool> pushMainOnly;
    std::optional<NotifyQuietHours> quietHours;
    std::optional<NotifyChannels> channels;
    std::optional<NotifyArrivals> arrivals;
    std::optional<NotifySwitch> restoreNotice;
    std::optional<NotifyAuditCheck> auditCheck;

    /// The smallest patch that sets one switch; none for an unknown id.
    static std::optional<NotifySettingsPatch> toggle(const QString& toggleID, bool value);
    /// Only `auditCheck`, holding the whole check.
    static NotifySettingsPatch auditCheckPatch(const NotifyAuditCheck& check);
    /// Only `quietHours.start` and `quietHours.end`, always both.
    static NotifySettingsPatch quietTimes(const QString& start, const QString& end);

    /// Compact JSON with only the present keys ({} when empty).
    QByteArray toJsonBytes() const;
    bool operator==(const NotifySettingsPatch&) const = default;
};

/// The answer of every route that returns the document.
struct NotifySettingsResponse {
    bool ok = false;
    std::optional<NotifySettings> settings;
    std::optional<QString> error;

    static NotifySettingsResponse fromJson(const QJsonValue& value, const QString& path);
    /// Read straight from the answer's bytes (the same rules as `fromJson`).
    static NotifySettingsResponse fromBytes(const QByteArray& bytes);
    template <class Node> static NotifySettingsResponse readNode(Node& node);
    bool operator==(const NotifySettingsResponse&) const = default;
};

/// The quiet-hours pickers' texts: plain hour and minute, shown unchanged.
namespace NotifyQuietTime {
/// None unless exactly five characters whose first two and last two read as
/// base-10 numbers of an hour 0-23 and a minute 0-59 (the middle one is free).
std::optional<QTime> parse(const std::optional<QString>& text);
/// "HH:mm".
QString format(const QTime& time);
} // namespace NotifyQuietTime

} // namespace tolvane
