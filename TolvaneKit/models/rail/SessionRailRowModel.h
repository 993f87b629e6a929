#pragma once
// The presentation of one row of the session rail, worked out from a few
// facts about the session: whether the title is drawn in the live colour,
// which marks appear where, the status word with its tint and pulse, and the
// type chip; with the static rules for the restart and continuity lines.
// Beside it, `SessionRailSelection`: the identity text of a session and the
// key under which the rail remembers the session it opened. Pure.

#include "TolvaneKit/models/continuity/ContinuitySessionState.h"
#include "TolvaneKit/models/sessionactions/SessionActivity.h"
#include "TolvaneKit/models/sessionactions/SessionResumeOnRestart.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionRailRowModel {
    enum class LeadingMark { pin, resumeOnRestart };
    enum class DetailMark { resumeOnRestart, updatePending, handoff, attached };

    struct Status {
        QString label;
        SessionActivity::Tint tint = SessionActivity::Tint::green;
        bool pulses = false;
        bool calmPulse = false;
        bool operator==(const Status&) const = default;
    };

    bool titleIsLive = false;
    QList<LeadingMark> leadingMarks;
    QList<LeadingMark> titleMarks;
    std::optional<Status> status;
    QList<DetailMark> detailMarks;
    std::optional<QString> typeBadge;

    /// The layout switch the rail always passes: the pin at the logo, the
    /// resume mark on the status line.
    static constexpr bool marksOnLine1 = false;

    SessionRailRowModel() = default;
    SessionRailRowModel(bool isLive, bool marksOnLine1, const std::optional<SessionActivity>& activity, bool isPinned,
                        const std::optional<SessionResumeOnRestart>& resumeOnRestart,
                        const std::optional<ContinuitySessionState>& continuity, bool hasHandoff, bool isAttached,
                        const std::optional<QString>& typeChip);

    bool machineIsLive() const { return titleIsLive; }

    /// The status word, tint and pulse of an activity.
    static Status railStatus(const SessionActivity& activity);

    static bool showsUpdateChip(const std::optional<ContinuitySessionState>& continuity);
    static bool showsRestartQueuedChip(const std::optional<ContinuitySessionState>& continuity);
    static bool showsRestartNow(const std::optional<ContinuitySessionState>& continuity);
    static bool showsContinuityLine(const std::optional<ContinuitySessionState>& continuity);
    /// None for no or empty feedback, and for "Restarting…" beside the button.
    static std::optional<QString> feedbackLine(const std::optional<QString>& feedback, bool buttonShown);
    static bool animatesPulse(bool pulses, bool reduceMotion) { return pulses && !reduceMotion; }

    bool operator==(const SessionRailRowModel&) const = default;
};

namespace SessionRailSelection {
/// The preferences key of the identity of the session opened from the rail.
inline constexpr const char* storageKey = "rail.openSessionIdentity";
/// machine (or "server"), CLI and id joined by "|", not escaped.
QString identity(const std::optional<QString>& machine, const QString& cli, const QString& sessionID);
/// False for an empty open identity; otherwise the two are equal.
bool isOpen(const QString& sessionIdentity, const QString& openIdentity);
} // namespace SessionRailSelection

} // namespace tolvane
