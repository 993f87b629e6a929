#pragma once
// What a row of a session's action card, context menu or header menu does.
// Identifiers live only between the list builders and the performer: they are
// never stored or sent. Three carry a value: `setType` a session type,
// `handoffTarget` and `handoffWaiting` a CLI kind.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/organizer/SessionType.h"

#include <QtCore/QString>

namespace tolvane {

struct SessionActionID {
    /// The 36 cases in their declared order (hashing uses the position).
    enum class Case {
        open,
        rename,
        pin,
        unpin,
        moveUp,
        moveDown,
        resumeOnRestart,
        changeType,
        setType,
        rudezLink,
        openParent,
        viewOnly,
        restart,
        restartUpdate,
        restartNow,
        cancelQueuedRestart,
        autoUpdate,
        chat,
        control,
        resumeOn,
        handoff,
        handoffTarget,
        handoffWaiting,
        shareLink,
        archive,
        restore,
        cleanUpAgents,
        kill,
        deleteSession,
        copyID,
        selectMessages,
        readHistory,
        stopTurn,
        openCodeControls,
        showHelperTraffic,
        showToolSteps,
    };
    static constexpr int caseCount = 36;

    SessionActionID() = default;
    /// A plain identifier. Value-carrying cases made this way carry the
    /// default value (`main`, an empty CLI key); use the makers below.
    SessionActionID(Case c) : m_case(c) {} // NOLINT: plain cases convert implicitly

    static SessionActionID setType(SessionType type);
    static SessionActionID handoffTarget(CLIKind cli);
    static SessionActionID handoffWaiting(CLIKind cli);

    Case kind() const { return m_case; }
    /// The carried type of `setType`.
    SessionType sessionType() const { return m_type; }
    /// The carried CLI of `handoffTarget` and `handoffWaiting`.
    const CLIKind& cli() const { return m_cli; }
    bool carriesType() const { return m_case == Case::setType; }
    bool carriesCLI() const { return m_case == Case::handoffTarget || m_case == Case::handoffWaiting; }

    /// The case name as written in the code ("open", "setType(Main)",
    /// "handoffTarget(codex)"), for test output and logs.
    QString debugName() const;

    /// Same case and, for the three value-carrying cases, equal values.
    friend bool operator==(const SessionActionID& a, const SessionActionID& b);

private:
    Case m_case = Case::open;
    SessionType m_type = SessionType::main;
    CLIKind m_cli;
};

/// The case's position, then the carried value's raw text.
size_t qHash(const SessionActionID& id, size_t seed = 0) noexcept;

} // namespace tolvane
