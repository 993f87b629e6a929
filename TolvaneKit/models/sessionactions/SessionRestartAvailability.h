#pragma once
// The server's answer to whether a CLI on a machine can be restarted in place,
// and how far a restart in flight has come ("/api/home/sessions/restart").

#include "TolvaneKit/models/sessionactions/SessionRestartStatus.h"

#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionRestartAvailability {
    bool supported = false;
    std::optional<QString> reason;
    std::optional<QString> error;
    std::optional<QString> installedVersion;
    /// The newer version an update-and-restart installs.
    std::optional<QString> version;
    /// The installed version is behind `version`.
    bool behind = false;
    /// Coarse stage: "updating", "restarting" or "back_online".
    std::optional<QString> progress;
    std::optional<SessionRestartStatus> restart;
    /// Fine step: "inspect", "preflight", "backup", "graceful_exit",
    /// "relaunch", "readiness", "fallback" or "done".
    std::optional<QString> phase;
    std::optional<qint64> step;
    std::optional<qint64> of;
    std::optional<qint64> percent;

    /// "supported" and "behind" required; the rest may be missing or null; a
    /// present key of the wrong JSON type fails the answer.
    static SessionRestartAvailability fromJson(const QJsonValue& value, const QString& path);

    /// The version of an update-and-restart: `version` when `behind`.
    std::optional<QString> updateVersion() const;
    /// Why no restart is offered when unsupported: `error`, else `reason`,
    /// else "This harness cannot resume sessions."; none when supported.
    std::optional<QString> unsupportedReason() const;

    /// The label and percent of a restart in flight after this reading.
    struct InFlight {
        QString label;
        std::optional<int> percent;
        bool operator==(const InFlight&) const = default;
    };
    /// A fine step label while "restarting" (the percent then follows the
    /// answer, clamped); otherwise the coarse stage label, or `current` kept
    /// unchanged when there is none (the percent untouched).
    InFlight inFlight(const InFlight& current) const;

    bool operator==(const SessionRestartAvailability&) const = default;
};

} // namespace tolvane
