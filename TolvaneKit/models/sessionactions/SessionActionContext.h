#pragma once
// The facts about one session from which its action list is built. Every
// field has a default, so an empty context is valid; the caller sets what it
// knows.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/organizer/SessionType.h"
#include "TolvaneKit/models/sessionactions/ResumeOnRestartMenuChoice.h"
#include "TolvaneKit/models/sessionactions/SessionRudezRowInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

struct SessionActionContext {
    bool live = false;
    /// Listed in the session catalog, so it can be opened.
    bool inCatalog = true;
    bool resumable = false;
    bool canStartLiveTask = false;
    bool opensAsConversation = false;
    bool permitsRemoteControl = false;
    bool permitsReadOnlyView = false;
    bool permitsRuntimeKill = false;
    /// Runs on this computer.
    bool local = false;
    /// A terminal is attached now.
    bool attached = false;
    /// Display name of the machine the session lives on.
    QString placeName = QStringLiteral("Server");
    bool isPinned = false;
    bool canMoveUp = false;
    bool canMoveDown = false;
    bool isArchived = false;
    QString renameTitle = QStringLiteral("Rename");
    std::optional<QString> renameReason;
    std::optional<QString> deleteReason;
    std::optional<ResumeOnRestartMenuChoice> resumeChoice;
    std::optional<SessionType> type;
    std::optional<SessionRudezRowInfo> rudezRow;
    bool hasParent = false;
    bool hasWorkerCleanup = false;
    /// Callers put the running restart's progress text here while one runs.
    QString restartTitle = QStringLiteral("Restart session");
    /// None when no CLI update is pending.
    std::optional<QString> restartUpdateTitle;
    /// Set when the CLI cannot restart the session; hides both restart rows.
    std::optional<QString> restartUnsupportedReason;
    bool restartInProgress = false;
    std::optional<int> restartPercent;
    bool continuityRestartNow = false;
    bool continuityCancelQueue = false;
    /// None hides the automatic-update toggle.
    std::optional<bool> continuityAuto;
    QList<CLIKind> handoffTargets;
    QList<CLIKind> handoffWaiting;
    /// Shown after a waiting CLI's name.
    QString handoffWaitingText;
    bool isHandingOff = false;

    bool operator==(const SessionActionContext&) const = default;
};

} // namespace tolvane
