#pragma once
// The text block of one session rail row as a value: everything the row
// shows (title, status, machine, CLI, time, marks, restart and continuity
// lines, notes) and the rules that derive what is drawn from it. The
// painter (components/rail/CompactSessionRailRowPainter) lays it out for a
// width, paints it and hit-tests it; the callbacks of the row are signals of
// the view that hosts the painter, so the value only says which of them are
// offered.

#include "TolvaneKit/models/continuity/ContinuitySessionState.h"
#include "TolvaneKit/models/rail/SessionRailRowModel.h"
#include "TolvaneKit/models/sessionactions/SessionActivity.h"
#include "TolvaneKit/models/sessionactions/SessionRestartStatus.h"
#include "TolvaneKit/models/sessionactions/SessionResumeOnRestart.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoffAnnotation.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct CompactSessionRailRow {
    QString title;
    std::optional<QString> typeChip;
    QString detail;
    std::optional<QString> modelLabel;
    /// A fixed time text, used when there is no `relativeTimeDate`.
    QString relativeTime;
    /// The date the time text is worked out from, against the clock of the
    /// moment it is shown or spoken.
    std::optional<QDateTime> relativeTimeDate;
    bool isLive = false;
    bool isPinned = false;
    bool isOpen = false;
    std::optional<SessionResumeOnRestart> resumeOnRestart;
    std::optional<ContinuitySessionState> continuity;
    std::optional<QString> detailNote;
    std::optional<QString> agentDetail;
    std::optional<QString> accessibilityDetail;
    std::optional<QString> machineName;
    std::optional<QString> machineIcon;
    std::optional<QString> machineIdentity;
    std::optional<SessionHandoffAnnotation> handoff;
    bool canOpenHandoffRef = false;
    std::optional<SessionActivity> activity;
    bool isAttached = false;
    bool canRestartNow = false;
    std::optional<QString> restartFeedback;
    std::optional<SessionRestartStatus> restartStatus;
    bool restartInFlight = false;
    bool canResumeRestart = false;

    struct HandoffPart {
        QString label;
        SessionHandoffRowRef ref;
        bool operator==(const HandoffPart&) const = default;
    };

    /// Computed on every use from the row's facts.
    SessionRailRowModel model() const;
    /// ("continued from", from) then ("handed off to", ref) per `to`; none
    /// without either.
    std::optional<QList<HandoffPart>> handoffParts() const;
    /// `machineIcon` unless empty, else `machineIdentity`, else "server".
    QString machineIconIdentifier() const;
    /// The time text shown now: the stored text, or the text of
    /// `relativeTimeDate` against `now`; "—" when empty.
    QString shownRelativeTime(const QDateTime& now) const;
    /// 0.55 while restarting or a restart is in flight, else 1.
    double opacity() const;
    /// The status line shows the restarting indicator ("restarting",
    /// "still_starting").
    bool showsRestartingIndicator() const;
    /// "rail-activity-" + the activity's raw state, or "unknown".
    QString activityIdentifier() const;
    /// The restart-now button is shown.
    bool showsRestartNowButton() const;
    /// The feedback line's text, if any.
    std::optional<QString> feedbackLine() const;
    /// The restart-state line's message, if any.
    std::optional<QString> restartStateMessage() const;
    /// "Resume it" is offered: a failed restart and a resume callback.
    bool showsResumeButton() const;
    /// The model label trimmed, none when empty.
    std::optional<QString> trimmedModelLabel() const;
    /// title, "Pinned", type chip, detail, model, machine, time, live word,
    /// status, resume badge, "Update pending", "Attached" joined by ", ".
    QString spokenLabel() const;
    /// The title and the accessibility detail, joined by a newline.
    QString hoverHelp() const;
    /// The handoff mark's help: each part's label, a space and its reference
    /// text, joined by "; ".
    QString handoffHelp() const;
    /// "<title> (<CLI> · <machine>)".
    static QString refText(const SessionHandoffRowRef& ref);
    /// The display name of a reference's CLI.
    static QString refCLIName(const SessionHandoffRowRef& ref);

    bool operator==(const CompactSessionRailRow&) const = default;
};

} // namespace tolvane

Q_DECLARE_METATYPE(tolvane::CompactSessionRailRow)
