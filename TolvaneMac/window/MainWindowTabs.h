#pragma once
// The main window's rules over its tabs and texts, as pure functions: which
// session a tab belongs to, closing every tab of a killed session and what is
// selected afterwards, the session on screen for notifications, the ideal and
// minimum sidebar widths, and the texts of the kill, hand-off, arrival and
// attach-ended presentations. Main thread; no widgets.

#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneMac/terminal/SelectedTerminal.h"
#include "TolvaneMac/window/PushCenter.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane::MainWindowTabs {

inline constexpr double minimumSidebarWidth = 340;

/// machine|cli|sessionID of the tab's session ("mac" for a local tab); none
/// for a recording.
std::optional<QString> tabTargetID(const SelectedTerminal& tab);

/// The tab lists after closing: `openTabs` without the session's tabs, and
/// the selection (the last kept tab, or none, when the selected tab was one
/// of them; unchanged otherwise).
struct ClosedTabs {
    QList<SelectedTerminal> openTabs;
    std::optional<SelectedTerminal> selected;
};
/// Closes the tabs whose target id is one of `targetIDs` (the killed
/// session's id, plus its "mac" form when it runs on this computer).
ClosedTabs closeTabs(const QList<SelectedTerminal>& openTabs, const std::optional<SelectedTerminal>& selected,
                     const QStringList& targetIDs);

/// The ids a kill of `target` closes: its own id, and when its machine is
/// this computer (`thisComputer`) or "mac", the other spelling too.
QStringList killedTargetIDs(const SessionAccessTarget& target, const std::optional<MachineID>& thisComputer);
/// Whether `machine` names this computer ("mac", or the registry id of it).
bool isThisComputer(const MachineID& machine, const std::optional<MachineID>& thisComputer);
/// The tmux name of a session started from the fleet: cli + "-" + id.
QString localSessionName(const SessionAccessTarget& target);

/// The session on screen for the notification centre; none for no tab or a recording.
std::optional<PushOpenSession> openSession(const std::optional<SelectedTerminal>& selected);

/// Ideal sidebar width for a window width: 400 from 1280, 360 from 1024, else 340.
double idealSidebarWidth(double windowWidth);
/// The width a sidebar pane must be moved to, when it is narrower than the
/// minimum by more than half a point and not collapsed.
std::optional<double> sidebarCorrection(double paneWidth, double minimum = minimumSidebarWidth);

/// "Attach ended", " (exit N)" when known, " — " and the display name.
QString attachEndedText(std::optional<int> exitCode, const QString& displayName);
/// "Kill “T” on M?" (M: the machine's registry name, its raw id, or "this machine").
QString killTitle(const std::optional<SessionAccessTarget>& target, const std::optional<QString>& machineName);
/// "Hand off “T” to CLI?".
QString handoffTitle(const std::optional<QString>& sourceTitle, const std::optional<QString>& targetName);
/// The arrival banner's second line: the title, else short label · first 8 id characters.
QString arrivalSubtitle(const LocalSession& session, const QString& shortLabel);
/// The title of a tapped notification without a title of its own.
QString notificationTitle(const QString& cliDisplayName, const QString& machineName);

/// The session the fleet supervisor starts on, from the selection.
std::optional<SessionAccessTarget> activeAccessTarget(const std::optional<SelectedTerminal>& selected,
                                                      const QList<LocalSession>& sessions);

} // namespace tolvane::MainWindowTabs
