#pragma once
// Answer of GET and PUT "/api/cli-settings": the fleet's CLI settings.

#include "TolvaneKit/models/ReopenWindow.h"
#include "TolvaneKit/models/cli/CliAutoUpdate.h"
#include "TolvaneKit/models/cli/DozozazivizSettings.h"

#include <QtCore/QMap>

#include <optional>

namespace tolvane {

struct CliSettingsResponse {
    bool ok = false;
    std::optional<QString> user;
    /// CLI key -> startup arguments. Keys stay raw text: they are JSON member
    /// names in key order, and a kind the catalogue does not know must survive.
    QMap<QString, QString> settings;
    std::optional<bool> importPreexisting;
    std::optional<bool> reconnectOnRestart;
    std::optional<ReopenWindow> reopenWindowDays;
    std::optional<CliAutoUpdate> cliAutoUpdate;
    std::optional<QMap<QString, QString>> resumeArgs;
    std::optional<DozozazivizSettings> dozozaziviz;
    /// CLI key -> model id.
    std::optional<QMap<QString, QString>> models;

    /// Strict: "ok" and "settings" required, wrong types fail; absent
    /// optionals stay absent (no defaults filled in). A present
    /// "reopenWindowDays" never fails.
    static CliSettingsResponse fromJson(const QJsonValue& value, const QString& path = {});

    friend bool operator==(const CliSettingsResponse&, const CliSettingsResponse&) = default;
};

} // namespace tolvane
