#pragma once
// Body of PUT "/api/cli-settings" for everything but the dozozaziviz: the
// startup arguments of each CLI as top-level members named by CLI key, then
// the fixed members in a fixed order.

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/ReopenWindow.h"
#include "TolvaneKit/models/cli/CliAutoUpdate.h"

#include <QtCore/QMap>

#include <optional>

namespace tolvane {

struct CliSettingsBody {
    /// CLI key -> startup arguments; each entry is a top-level member.
    /// Keys are `CLIKind::rawValue` texts: they become member names as written.
    QMap<QString, QString> args;
    std::optional<bool> importPreexisting;
    std::optional<bool> reconnectOnRestart;
    std::optional<ReopenWindow> reopenWindowDays;
    std::optional<CliAutoUpdate> cliAutoUpdate;
    /// CLI key -> model id.
    std::optional<QMap<QString, QString>> models;
    /// CLI key -> resume arguments ("" resumes with the startup arguments).
    std::optional<QMap<QString, QString>> resumeArgs;

    /// The member names the body itself uses; an args entry under one of
    /// these names is left out, since the server could not tell it apart.
    static const QStringList& fixedMemberNames();

    /// "" (no model set), or 1-64 characters: an ASCII letter or digit, then
    /// ASCII letters, digits or . _ : / -
    static bool isValidModelID(const QString& id);
    /// Throws InvalidModelIDError for the first model id that is not valid.
    void validate() const;

    /// The args entries (key order), then "importPreexisting",
    /// "reconnectOnRestart", "reopenWindowDays", "cliAutoUpdate" (hour
    /// clamped), "models", "resumeArgs", each only when present.
    /// Throws InvalidModelIDError instead of writing a malformed model id.
    json::ObjectWriter toWriter() const;
    QJsonObject toJson() const { return toWriter().toObject(); }
    QByteArray toJsonBytes() const { return toWriter().toOrderedBytes(); }

    friend bool operator==(const CliSettingsBody&, const CliSettingsBody&) = default;
};

} // namespace tolvane
