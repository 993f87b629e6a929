/*
 * Reads the server's restart answer and derives from it the version to offer, the text for a
 * refusal and the next progress display. Progress is built up reading by reading: inFlight() takes
 * the display so far and returns the next one, so the caller has to feed each result into the
 * following call.
 */
#include "TolvaneKit/models/sessionactions/SessionRestartAvailability.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessionactions/SessionRestartPresentation.h"

namespace tolvane {

SessionRestartAvailability SessionRestartAvailability::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionRestartAvailability a;
    a.supported = r.required<bool>(u"supported");
    a.reason = r.optional<QString>(u"reason");
    a.error = r.optional<QString>(u"error");
    a.installedVersion = r.optional<QString>(u"installedVersion");
    a.version = r.optional<QString>(u"version");
    a.behind = r.required<bool>(u"behind");
    a.progress = r.optional<QString>(u"progress");
    a.restart = r.optional<SessionRestartStatus>(u"restart");
    a.phase = r.optional<QString>(u"phase");
    a.step = r.optional<qint64>(u"step");
    a.of = r.optional<qint64>(u"of");
    a.percent = r.optional<qint64>(u"percent");
    return a;
}

std::optional<QString> SessionRestartAvailability::updateVersion() const
{
    // `behind` without a `version` also gives none.
    return behind ? version : std::nullopt;
}

std::optional<QString> SessionRestartAvailability::unsupportedReason() const
{
    if (supported) return std::nullopt;
    if (error) return *error;
    if (reason) return *reason;
    return QStringLiteral("This harness cannot resume sessions.");
}

SessionRestartAvailability::InFlight SessionRestartAvailability::inFlight(const InFlight& current) const
{
    const std::optional<QString> stepLabel = SessionRestartPresentation::stepLabel(phase);
    // Both tests are needed: phase "backup" during "updating" falls through and shows "Updating…".
    // Here the percent is replaced even when the answer has none, which clears the earlier one.
    if (stepLabel && progress == QStringLiteral("restarting"))
        return InFlight{*stepLabel, SessionRestartPresentation::clampedPercent(percent)};
    // Starting from a copy is what keeps the old percent, and the old label when the stage is
    // unknown.
    InFlight next = current;
    if (const auto stage = SessionRestartPresentation::progress(progress)) next.label = *stage;
    return next;
}

} // namespace tolvane
