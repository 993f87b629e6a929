#pragma once
// The fleet's daily automatic CLI update: on or off, and the hour (Eastern
// time, 0-23) at which it runs.

#include "TolvaneKit/core/Json.h"

namespace tolvane {

struct CliAutoUpdate {
    bool enabled = false;
    /// 0-23. Plain assignment does not clamp; `make`, decoding and encoding do.
    int hour = 4;

    /// The hour clamped into 0-23.
    static CliAutoUpdate make(bool enabled, qint64 hour);
    /// Enabled false, hour 4.
    static CliAutoUpdate defaultValue() { return {}; }
    /// "Update all CLIs automatically every day".
    static QString title();
    static QString help();
    /// "12:00 AM" ... "11:00 PM"; below 0 reads as 12:00 AM, 24 or more as
    /// 11:00 PM.
    static QString hourLabel(qint64 hour);
    static int clampHour(qint64 hour);

    /// "enabled" missing gives false, "hour" missing gives 4, a present hour
    /// is clamped; null counts as missing; a value of the wrong type fails.
    static CliAutoUpdate fromJson(const QJsonValue& value, const QString& path);
    /// "enabled", then "hour" (clamped).
    json::ObjectWriter toWriter() const;
    QJsonObject toJson() const { return toWriter().toObject(); }

    friend bool operator==(const CliAutoUpdate&, const CliAutoUpdate&) = default;
};

} // namespace tolvane
