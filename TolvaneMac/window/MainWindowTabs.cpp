/*
 * Works out what the window's tabs, selection, widths and titles should be from the values passed
 * in, and hands new values back for the caller to apply; nothing is kept between calls. Tabs and
 * sessions meet through one id string from SessionAccessTarget::id(). Closing a killed session
 * takes two steps: killedTargetIDs lists the spellings of its id, then closeTabs drops the tabs
 * whose tabTargetID is in that list. Functions that need a tab's session visit its payload by
 * type, and a type without a branch of its own gives none.
 */
#include "TolvaneMac/window/MainWindowTabs.h"

#include <type_traits>

namespace tolvane::MainWindowTabs {

std::optional<QString> tabTargetID(const SelectedTerminal& tab)
{
    // A recording belongs to no session, so without an id it can't be matched by a list of killed
    // sessions.
    if (std::holds_alternative<Recording>(tab.payload())) return std::nullopt;
    return std::visit(
        [](const auto& payload) -> std::optional<QString> {
            using P = std::decay_t<decltype(payload)>;
            // The title stays empty because the id doesn't contain it: a local session s1 of cli x
            // gives "mac|x|s1" whatever it is called.
            if constexpr (std::is_same_v<P, LocalSession>)
                return SessionAccessTarget{MachineID::mac(), CLIKind(payload.cli), payload.id, {}}.id();
            else if constexpr (std::is_same_v<P, RemoteTarget>)
                return SessionAccessTarget{payload.machine, payload.cli, payload.sessionID, {}}.id();
            else if constexpr (std::is_same_v<P, ViewOnlyTab> || std::is_same_v<P, ConversationTab>)
                return payload.target.id();
            else
                return std::nullopt;
        },
        tab.payload());
}

ClosedTabs closeTabs(const QList<SelectedTerminal>& openTabs, const std::optional<SelectedTerminal>& selected,
                     const QStringList& targetIDs)
{
    // The selected tab is judged by the same test as the open ones, so a selection not yet listed
    // in openTabs is handled too.
    const auto closes = [&](const SelectedTerminal& tab) {
        const std::optional<QString> id = tabTargetID(tab);
        return id && targetIDs.contains(*id);
    };
    ClosedTabs out;
    for (const SelectedTerminal& tab : openTabs)
        if (!closes(tab)) out.openTabs.append(tab);
    // A selection that survives is returned exactly as given, even when other tabs closed around
    // it.
    if (!selected || !closes(*selected)) {
        out.selected = selected;
        return out;
    }
    // The kept tabs hold their order, so closing a selected B out of A, B, C selects C. With no
    // tab left, selected stays none.
    if (!out.openTabs.isEmpty()) out.selected = out.openTabs.last();
    return out;
}

bool isThisComputer(const MachineID& machine, const std::optional<MachineID>& thisComputer)
{
    // Without a known registry id, only the "mac" spelling counts as this computer.
    return machine.rawValue == MachineID::mac().rawValue || (thisComputer && thisComputer->rawValue == machine.rawValue);
}

QStringList killedTargetIDs(const SessionAccessTarget& target, const std::optional<MachineID>& thisComputer)
{
    // The target's own id comes first and is the whole answer for a session on another machine.
    QStringList ids{target.id()};
    if (!isThisComputer(target.machine, thisComputer)) return ids;
    const auto add = [&](const MachineID& machine) {
        const QString id = SessionAccessTarget{machine, target.cli, target.sessionID, {}}.id();
        // One of the two spellings is already the target's own. With this computer registered as
        // m7, a target on m7 gives "m7|x|s1", then "mac|x|s1", and the second m7 is skipped.
        if (!ids.contains(id)) ids.append(id);
    };
    add(MachineID::mac());
    if (thisComputer) add(*thisComputer);
    return ids;
}

QString localSessionName(const SessionAccessTarget& target)
{
    return target.cli.rawValue + QLatin1Char('-') + target.sessionID;
}

std::optional<PushOpenSession> openSession(const std::optional<SelectedTerminal>& selected)
{
    if (!selected) return std::nullopt;
    return std::visit(
        [](const auto& payload) -> std::optional<PushOpenSession> {
            using P = std::decay_t<decltype(payload)>;
            // A local session is passed with both its id and its name; the other kinds give the
            // session id alone.
            if constexpr (std::is_same_v<P, LocalSession>)
                return PushOpenSession::make(MachineID::mac().rawValue, payload.cli, {payload.id, payload.name});
            else if constexpr (std::is_same_v<P, RemoteTarget>)
                return PushOpenSession::make(payload.machine.rawValue, payload.cli.rawValue, {payload.sessionID});
            else if constexpr (std::is_same_v<P, ViewOnlyTab> || std::is_same_v<P, ConversationTab>)
                return PushOpenSession::make(payload.target.machine.rawValue, payload.target.cli.rawValue,
                                             {payload.target.sessionID});
            else
                return std::nullopt;
        },
        selected->payload());
}

double idealSidebarWidth(double windowWidth)
{
    if (windowWidth >= 1280) return 400;
    if (windowWidth >= 1024) return 360;
    return 340; // also for a width that is not a number
}

std::optional<double> sidebarCorrection(double paneWidth, double minimum)
{
    // A width of 0 is a collapsed pane and is left alone. The half point absorbs rounding: with a
    // minimum of 340, 339.5 stays and 339.4 is moved to 340.
    if (paneWidth > 0 && paneWidth < minimum - 0.5) return minimum;
    return std::nullopt;
}

QString attachEndedText(std::optional<int> exitCode, const QString& displayName)
{
    QString text = QStringLiteral("Attach ended");
    // This tests whether a code is known, not its value, so a clean end still reads "(exit 0)".
    if (exitCode) text += QStringLiteral(" (exit ") + QString::number(*exitCode) + QLatin1Char(')');
    return text + QStringLiteral(" \u2014 ") + displayName;
}

QString killTitle(const std::optional<SessionAccessTarget>& target, const std::optional<QString>& machineName)
{
    const QString machine = !target ? QStringLiteral("this machine") : machineName.value_or(target->machine.rawValue);
    return QStringLiteral("Kill \u201C") + (target ? target->title : QString()) + QStringLiteral("\u201D on ") + machine +
           QLatin1Char('?');
}

QString handoffTitle(const std::optional<QString>& sourceTitle, const std::optional<QString>& targetName)
{
    return QStringLiteral("Hand off \u201C") + sourceTitle.value_or(QString()) + QStringLiteral("\u201D to ") +
           targetName.value_or(QStringLiteral("another CLI")) + QLatin1Char('?');
}

QString arrivalSubtitle(const LocalSession& session, const QString& shortLabel)
{
    // An empty title counts as no title, otherwise the banner's second line would be blank.
    if (session.title && !session.title->isEmpty()) return *session.title;
    return shortLabel + QStringLiteral(" \u00B7 ") + session.id.left(8);
}

QString notificationTitle(const QString& cliDisplayName, const QString& machineName)
{
    return cliDisplayName + QStringLiteral(" session on ") + machineName;
}

std::optional<SessionAccessTarget> activeAccessTarget(const std::optional<SelectedTerminal>& selected,
                                                      const QList<LocalSession>& sessions)
{
    if (!selected) return std::nullopt;
    return std::visit(
        [&](const auto& payload) -> std::optional<SessionAccessTarget> {
            using P = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<P, LocalSession>) {
                // The tab's payload can be older than the session list, so the listed entry with
                // the same name supplies the id and title. The first match wins, and the payload
                // itself serves when the session is no longer listed.
                LocalSession shown = payload;
                for (const LocalSession& listed : sessions)
                    if (listed.name == payload.name) {
                        shown = listed;
                        break;
                    }
                return SessionAccessTarget{MachineID::mac(), CLIKind(shown.cli), shown.id, shown.title.value_or(shown.name)};
            } else if constexpr (std::is_same_v<P, RemoteTarget>) {
                return SessionAccessTarget{payload.machine, payload.cli, payload.sessionID, payload.title};
            } else if constexpr (std::is_same_v<P, ConversationTab>) {
                return payload.target;
            } else {
                // View-only tabs end up here along with recordings, although tabTargetID does give
                // them an id.
                return std::nullopt;
            }
        },
        selected->payload());
}

} // namespace tolvane::MainWindowTabs
