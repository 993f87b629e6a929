/*
 * Derives what a session rail row shows, speaks and offers from its stored facts. Nothing is
 * cached: each method works from the current fields, and several build on one another, so the
 * restart message depends on the indicator, and the resume button on that message. Handoff parts
 * feed both the row model and the help text.
 */
#include "TolvaneKit/models/rail/CompactSessionRailRow.h"

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/sessionactions/SessionRestartPresentation.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"

namespace tolvane {

namespace {

// An unset status matches no state.
bool compactRowRestartIs(const std::optional<SessionRestartStatus>& status, const char* state)
{
    return status && status->state == QLatin1String(state);
}

} // namespace

SessionRailRowModel CompactSessionRailRow::model() const
{
    const auto parts = handoffParts();
    return SessionRailRowModel(isLive, SessionRailRowModel::marksOnLine1, activity, isPinned, resumeOnRestart,
                               continuity, parts && !parts->isEmpty(), isAttached, typeChip);
}

std::optional<QList<CompactSessionRailRow::HandoffPart>> CompactSessionRailRow::handoffParts() const
{
    // An annotation with neither a source nor a target counts as no handoff, so callers never get
    // an empty list.
    if (!handoff || (!handoff->from && handoff->to.isEmpty())) return std::nullopt;
    QList<HandoffPart> parts;
    if (handoff->from) parts.append({QStringLiteral("continued from"), *handoff->from});
    for (const SessionHandoffRowRef& ref : handoff->to) parts.append({QStringLiteral("handed off to"), ref});
    return parts;
}

QString CompactSessionRailRow::machineIconIdentifier() const
{
    if (machineIcon && !machineIcon->isEmpty()) return *machineIcon;
    // Unlike machineIcon, an empty machineIdentity is returned as it is; "server" is used only
    // when none is set.
    if (machineIdentity) return *machineIdentity;
    return QStringLiteral("server");
}

QString CompactSessionRailRow::shownRelativeTime(const QDateTime& now) const
{
    // A set date wins over the stored text even when it yields an empty text, which then shows as
    // the dash.
    const QString text = relativeTimeDate ? FleetSearchSession::relativeTime(*relativeTimeDate, now) : relativeTime;
    return text.isEmpty() ? QStringLiteral("—") : text;
}

double CompactSessionRailRow::opacity() const
{
    // "still_starting" does not dim the row, although it does show the indicator.
    return restartInFlight || compactRowRestartIs(restartStatus, "restarting") ? 0.55 : 1.0;
}

bool CompactSessionRailRow::showsRestartingIndicator() const
{
    return compactRowRestartIs(restartStatus, "restarting") || compactRowRestartIs(restartStatus, "still_starting");
}

QString CompactSessionRailRow::activityIdentifier() const
{
    return QStringLiteral("rail-activity-")
        + (activity ? SessionActivity::toString(activity->state) : QStringLiteral("unknown"));
}

bool CompactSessionRailRow::showsRestartNowButton() const
{
    // Both must hold: the row has to offer the restart, and the continuity state has to call for
    // it.
    return canRestartNow && SessionRailRowModel::showsRestartNow(continuity);
}

std::optional<QString> CompactSessionRailRow::feedbackLine() const
{
    // The rule is told whether the button shows, so the line and the button are decided from the
    // same facts.
    return SessionRailRowModel::feedbackLine(restartFeedback, showsRestartNowButton());
}

std::optional<QString> CompactSessionRailRow::restartStateMessage() const
{
    // The indicator takes the place of a message, so this test comes first. A restart in flight
    // then outranks whatever the last status would say.
    if (showsRestartingIndicator()) return std::nullopt;
    if (restartInFlight) return QStringLiteral("Restarting…");
    return SessionRestartPresentation::rowMessage(restartStatus, title);
}

bool CompactSessionRailRow::showsResumeButton() const
{
    // The button goes with the message line: without a message there is none, even for a failed
    // restart that could be resumed.
    return restartStateMessage().has_value() && compactRowRestartIs(restartStatus, "failed") && canResumeRestart;
}

std::optional<QString> CompactSessionRailRow::trimmedModelLabel() const
{
    if (!modelLabel) return std::nullopt;
    const QString trimmed = modelLabel->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

QString CompactSessionRailRow::spokenLabel() const
{
    const SessionRailRowModel m = model();
    QStringList parts;
    // Skips unset and empty parts, so the joined label has no doubled commas: "Build", no detail
    // and "Live" give "Build, Live".
    const auto add = [&parts](const std::optional<QString>& text) {
        if (text && !text->isEmpty()) parts.append(*text);
    };
    add(title);
    if (isPinned) add(QStringLiteral("Pinned"));
    add(m.typeBadge);
    add(detail);
    add(trimmedModelLabel());
    add(machineName);
    // The time as of now, as `shownRelativeTime` draws it (without its dash).
    add(relativeTimeDate ? FleetSearchSession::relativeTime(*relativeTimeDate, QDateTime::currentDateTimeUtc()) : relativeTime);
    // Spoken in both cases, so a listener need not infer the state from silence.
    add(isLive ? QStringLiteral("Live") : QStringLiteral("Not live"));
    if (m.status) add(m.status->label);
    if (resumeOnRestart) add(resumeOnRestart->badgeText());
    if (m.detailMarks.contains(SessionRailRowModel::DetailMark::updatePending)) add(QStringLiteral("Update pending"));
    if (isAttached) add(QStringLiteral("Attached"));
    return parts.join(QStringLiteral(", "));
}

QString CompactSessionRailRow::hoverHelp() const
{
    QStringList lines;
    if (!title.isEmpty()) lines.append(title);
    // An empty part is left out, so no stray newline appears.
    if (accessibilityDetail && !accessibilityDetail->isEmpty()) lines.append(*accessibilityDetail);
    return lines.join(QLatin1Char('\n'));
}

// A known profile supplies its own name. Otherwise only the first letter is raised and the rest
// kept, so "myTool" without a profile becomes "MyTool".
QString CompactSessionRailRow::refCLIName(const SessionHandoffRowRef& ref)
{
    const CLIKind kind(ref.cli);
    if (kind.profile()) return kind.displayName();
    if (ref.cli == QLatin1String("tolvane")) return QStringLiteral("Tolvane CLI");
    if (ref.cli.isEmpty()) return ref.cli;
    return ref.cli.left(1).toUpper() + ref.cli.mid(1);
}

QString CompactSessionRailRow::refText(const SessionHandoffRowRef& ref)
{
    return ref.title + QStringLiteral(" (") + refCLIName(ref) + QStringLiteral(" · ") + ref.machineLabel() + QLatin1Char(')');
}

QString CompactSessionRailRow::handoffHelp() const
{
    QStringList out;
    // With one source and one target this reads "continued from A (…); handed off to B (…)";
    // without a handoff it is empty.
    if (const auto parts = handoffParts())
        for (const HandoffPart& part : *parts) out.append(part.label + QLatin1Char(' ') + refText(part.ref));
    return out.join(QStringLiteral("; "));
}

} // namespace tolvane
