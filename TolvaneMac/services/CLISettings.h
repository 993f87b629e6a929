#pragma once
// The desktop's own model (beside the kit's CLI records, which other builds
// use) of the fleet's CLI settings document
// ("/api/cli-settings?platform=mac"): fleet-wide startup and resume
// arguments by CLI settings key, the fleet switches, the per-platform
// overrides and the dozozaziviz schedule. Decoded only; writes use the
// bodies of `CLISettingsBodies`.

#include "TolvaneKit/models/ReopenWindow.h"
#include "TolvaneKit/models/cli/CliAutoUpdate.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace tolvane::FleetAPI {

using CLISettingsMap = QMap<QString, QString>;

/// The dozozaziviz schedule; every member optional.
struct DozozazivizSettings {
    std::optional<bool> enabled;
    std::optional<qint64> intervalMin;
    std::optional<QString> model;
    std::optional<QString> provider;

    static DozozazivizSettings fromJson(const QJsonValue& value, const QString& path);
    /// The members that are set.
    QJsonObject toJson() const;
    friend bool operator==(const DozozazivizSettings&, const DozozazivizSettings&) = default;
};

struct CLISettings {
    /// One platform's override, flat: every text member but "resumeArgs" is a
    /// CLI's arguments; other members that are not text are skipped.
    struct PlatformOverride {
        CLISettingsMap args;
        std::optional<CLISettingsMap> resumeArgs;

        static PlatformOverride fromJson(const QJsonValue& value, const QString& path);
        friend bool operator==(const PlatformOverride&, const PlatformOverride&) = default;
    };

    CLISettingsMap settings;
    std::optional<CLISettingsMap> models;
    CLISettingsMap resumeArgs;
    bool importPreexisting = false;
    std::optional<bool> reconnectOnRestart;
    std::optional<ReopenWindow> reopenWindowDays;
    std::optional<CliAutoUpdate> cliAutoUpdate;
    QMap<QString, PlatformOverride> platforms;
    std::optional<DozozazivizSettings> dozozaziviz;

    /// Strict: "settings", "resumeArgs", "importPreexisting" and "platforms"
    /// required; map values must be text. Throws JsonError.
    static CLISettings fromJson(const QJsonValue& value, const QString& path);
    friend bool operator==(const CLISettings&, const CLISettings&) = default;
};

/// The text that names one CLI in the settings document.
struct CLISettingKey {
    QString rawValue;

    /// The settings keys of the pickable CLIs (catalogue order) that `serverKeys` holds.
    static QList<CLISettingKey> known(const QSet<QString>& serverKeys);
    friend bool operator==(const CLISettingKey&, const CLISettingKey&) = default;
};

inline size_t qHash(const CLISettingKey& key, size_t seed = 0) { return qHash(key.rawValue, seed); }

} // namespace tolvane::FleetAPI
