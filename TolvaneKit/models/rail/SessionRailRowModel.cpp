/*
 * Decides what one rail row shows. The constructor turns the session's facts into marks, status
 * and chip, while the static rules judge continuity and feedback on their own. The update chip and
 * the continuity line share one predicate with opposite signs, so a row never shows both.
 */
#include "TolvaneKit/models/rail/SessionRailRowModel.h"

#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"

namespace tolvane {

namespace {

bool railRowModelUpdatePendingNotKept(const std::optional<ContinuitySessionState>& c)
{
    // A missing queue state still counts as pending; only "kept" takes the update out.
    return c && c->state.kind == ContinuitySessionState::Kind::updatePending
        && !(c->queueState && *c->queueState == QLatin1String("kept"));
}

} // namespace

SessionRailRowModel::SessionRailRowModel(bool isLive, bool onLine1, const std::optional<SessionActivity>& activity,
                                         bool isPinned, const std::optional<SessionResumeOnRestart>& resumeOnRestart,
                                         const std::optional<ContinuitySessionState>& continuity, bool hasHandoff,
                                         bool isAttached, const std::optional<QString>& typeChip)
{
    // A disconnected live session loses the live title but still gets a status below, which
    // depends on `isLive` alone.
    titleIsLive = isLive && (!activity || activity->state != SessionActivity::State::disconnected);
    const bool hasResumeBadge = resumeOnRestart && resumeOnRestart->badgeText().has_value();
    // The pin and the resume mark each land in one place: both in `titleMarks` with `onLine1`,
    // otherwise the pin in `leadingMarks` and the resume mark first in `detailMarks`.
    if (isPinned && !onLine1) leadingMarks.append(LeadingMark::pin);
    if (onLine1) {
        if (isPinned) titleMarks.append(LeadingMark::pin);
        if (hasResumeBadge) titleMarks.append(LeadingMark::resumeOnRestart);
    }
    if (hasResumeBadge && !onLine1) detailMarks.append(DetailMark::resumeOnRestart);
    if (showsUpdateChip(continuity)) detailMarks.append(DetailMark::updatePending);
    if (hasHandoff) detailMarks.append(DetailMark::handoff);
    if (isAttached) detailMarks.append(DetailMark::attached);
    // A live session without a known activity gets the unknown one, so `status` is empty exactly
    // when the session is not live.
    if (isLive) status = railStatus(activity.value_or(SessionActivity::unknownActivity()));
    // The comparison ignores case, so "Main" gives no badge, while "Worker" is kept as spelled.
    if (typeChip && !typeChip->isEmpty() && typeChip->toLower() != QLatin1String("main")) typeBadge = typeChip;
}

SessionRailRowModel::Status SessionRailRowModel::railStatus(const SessionActivity& activity)
{
    return {activity.railLabel(), activity.tint(), activity.pulses(),
            activity.state == SessionActivity::State::waiting_on_helpers};
}

bool SessionRailRowModel::showsUpdateChip(const std::optional<ContinuitySessionState>& continuity)
{
    return railRowModelUpdatePendingNotKept(continuity);
}

bool SessionRailRowModel::showsRestartQueuedChip(const std::optional<ContinuitySessionState>& c)
{
    // "waiting" excludes "kept", so whenever this holds `showsUpdateChip` holds too.
    return c && c->state.kind == ContinuitySessionState::Kind::updatePending && c->manualQueued
        && c->queueState && *c->queueState == QLatin1String("waiting");
}

bool SessionRailRowModel::showsRestartNow(const std::optional<ContinuitySessionState>& continuity)
{
    // Checked first, so a kept update offers no restart whatever actions its presentation lists.
    if (!showsUpdateChip(continuity)) return false;
    const auto presentation = ContinuityRowPresentation::make(continuity);
    return presentation && presentation->actions.contains(ContinuityRowPresentation::Action::restartNow);
}

bool SessionRailRowModel::showsContinuityLine(const std::optional<ContinuitySessionState>& continuity)
{
    return ContinuityRowPresentation::make(continuity).has_value() && !railRowModelUpdatePendingNotKept(continuity);
}

std::optional<QString> SessionRailRowModel::feedbackLine(const std::optional<QString>& feedback, bool buttonShown)
{
    if (!feedback || feedback->isEmpty()) return std::nullopt;
    if (buttonShown && *feedback == QStringLiteral("Restarting…")) return std::nullopt;
    return feedback;
}

QString SessionRailSelection::identity(const std::optional<QString>& machine, const QString& cli, const QString& sessionID)
{
    // No machine, CLI "x" and id "7" give "server|x|7"; an empty but present machine gives "|x|7".
    return machine.value_or(QStringLiteral("server")) + QLatin1Char('|') + cli + QLatin1Char('|') + sessionID;
}

bool SessionRailSelection::isOpen(const QString& sessionIdentity, const QString& openIdentity)
{
    return !openIdentity.isEmpty() && sessionIdentity == openIdentity;
}

} // namespace tolvane
