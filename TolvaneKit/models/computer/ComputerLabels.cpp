/*
 * Turns a computer's status into the words, tones and button action shown for it. Each function
 * takes the status as an optional and has an answer when it is missing, so callers need no check
 * first. Agent names come from agentName and machine names from the MachineDirectory passed in,
 * with the raw key as the last resort. statusLabel, exitLabel and pillAction each test their
 * conditions in a fixed order and return at the first that holds, so moving a branch changes the
 * result.
 */
#include "TolvaneKit/models/computer/ComputerLabels.h"

#include <QtCore/QTextBoundaryFinder>

namespace tolvane::ComputerLabels {

namespace {

const QString kComputerEllipsis = QStringLiteral("\u2026");

/// The title without white space at its ends; none when nothing is left.
std::optional<QString> computerTrimmedTitle(const std::optional<ComputerAgent>& agent)
{
    if (!agent || !agent->title) return std::nullopt;
    QString t = agent->title->trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

/// At most 20 characters as the owner sees them: 19 and "…" past that.
QString computerShortTitle(const QString& title)
{
    // Grapheme boundaries make an emoji or an accented letter built from several UTF-16 units
    // count as one character, and the cut cannot fall inside it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, title);
    int count = 0;
    qsizetype cut19 = -1;
    while (finder.toNextBoundary() != -1) {
        ++count;
        // The cut is noted in passing, before the full length is known. A title of 20 comes back
        // whole; one of 21 becomes 19 and the ellipsis, again 20.
        if (count == 19) cut19 = finder.position();
    }
    if (count <= 20) return title;
    return title.left(cut19) + kComputerEllipsis;
}

QString computerMachineName(const QString& key, const MachineDirectory& machines)
{
    // The directory is asked first, so a row it holds for "server" wins over the fixed word below.
    if (const std::optional<MachineRow> row = machines.row(MachineID(key))) return row->name;
    if (key == QLatin1String("server")) return QStringLiteral("Server");
    return key;
}

} // namespace

QString toneName(ComputerTone tone)
{
    switch (tone) {
    case ComputerTone::saved: return QStringLiteral("saved");
    case ComputerTone::working: return QStringLiteral("working");
    case ComputerTone::waiting: return QStringLiteral("waiting");
    case ComputerTone::live: return QStringLiteral("live");
    }
    return QStringLiteral("saved");
}

std::optional<ComputerTone> toneFromName(const QString& name)
{
    // Going through toneName keeps both directions in step, but a new tone has to be added to this
    // list as well or its name will not be read back.
    for (ComputerTone t : {ComputerTone::saved, ComputerTone::working, ComputerTone::waiting, ComputerTone::live})
        if (toneName(t) == name) return t;
    return std::nullopt;
}

QString exitNote()
{
    return QStringLiteral("Sites see your home internet, not a data center. If the Windows laptop is off it switches to the Mac.");
}

// Tries the title, then the command-line name with its machine, then the machine alone. An agent
// without a machine is taken to be on "server".
QString agentName(const std::optional<ComputerAgent>& agent, const MachineDirectory& machines)
{
    if (!agent) return QStringLiteral("An agent");
    if (agent->title && !agent->title->isEmpty()) return *agent->title;
    const QString machine = computerMachineName(agent->machine.value_or(QStringLiteral("server")), machines);
    if (agent->cli) return *agent->cli + QStringLiteral(" on ") + machine;
    return machine;
}

QString agentName(const std::optional<ComputerStatus>& status, const MachineDirectory& machines)
{
    return agentName(status ? status->agent : std::nullopt, machines);
}

ComputerStatusLabel statusLabel(const std::optional<ComputerStatus>& status, const MachineDirectory& machines)
{
    // Until a status arrives with ok true, nothing else in it is read, so the label stays at
    // checking.
    if (!status || status->ok != true) return {QStringLiteral("Checking") + kComputerEllipsis, ComputerTone::saved, false};
    const QString state = status->stateWord();
    if (state == QLatin1String("starting")) return {QStringLiteral("Starting") + kComputerEllipsis, ComputerTone::working, false};
    // Any state word other than "starting" and "ready" reads as off, including ones not known
    // here. An unknown controller word likewise ends at the plain "Ready" below.
    if (state != QLatin1String("ready")) return {QStringLiteral("Off"), ComputerTone::saved, false};
    const QString controller = status->controllerWord();
    if (controller == QLatin1String("human")) {
        // The paused agent is preferred, and the current one stands in when none is paused. A
        // blank title counts as none and gives the shorter label.
        const std::optional<ComputerAgent>& known = status->pausedAgent ? status->pausedAgent : status->agent;
        if (const std::optional<QString> title = computerTrimmedTitle(known))
            return {QStringLiteral("You're in control \u00B7 from ") + computerShortTitle(*title), ComputerTone::waiting, false};
        return {QStringLiteral("You're in control"), ComputerTone::waiting, false};
    }
    if (controller == QLatin1String("agent"))
        return {agentName(status->agent, machines) + QStringLiteral(" is using it"), ComputerTone::working, true};
    return {QStringLiteral("Ready"), ComputerTone::live, false};
}

ComputerExitLabel exitLabel(const std::optional<ComputerStatus>& status, const MachineDirectory& machines)
{
    // The node must have a name and pass the healthy check; otherwise the label says that home
    // internet is not in use. A name the directory does not know is shown as it came.
    if (status && status->exitNode && status->exitNode->name && status->exitNode->healthy) {
        const QString& name = *status->exitNode->name;
        const std::optional<MachineRow> row = machines.row(MachineID(name));
        return {QStringLiteral("Home \u00B7 ") + (row ? row->name : name), true};
    }
    return {QStringLiteral("Not using home internet"), false};
}

QString memoryNote(const std::optional<ComputerStatus>& status)
{
    // A missing or non-positive limit gives an empty note. Missing usage counts as 0, so a limit
    // of 2048 reads "0 MB of 2048 MB used".
    if (!status || !status->memoryLimitMb || *status->memoryLimitMb <= 0) return {};
    return QString::number(status->memoryMb.value_or(0)) + QStringLiteral(" MB of ") +
           QString::number(*status->memoryLimitMb) + QStringLiteral(" MB used");
}

bool needsTailscaleSignIn(const std::optional<ComputerStatus>& status)
{
    return status && status->route != QStringLiteral("server") && status->exitNode &&
           status->exitNode->reason == QStringLiteral("needs_login");
}

bool watchedByAgent(const std::optional<ComputerStatus>& status)
{
    // Uses the same two words as the label for an agent at work, but does not look at ok as
    // statusLabel does.
    return status && status->stateWord() == QLatin1String("ready") && status->controllerWord() == QLatin1String("agent");
}

// Chooses between taking control and three ways of giving it back. The second value names who gets
// control next ("human", "none" or "agent"), and the third carries the agent only when it is
// "agent".
ComputerPillAction pillAction(const std::optional<ComputerStatus>& status,
                              const std::optional<ComputerAgent>& rememberedAgent, bool compact,
                              const MachineDirectory& machines)
{
    if (!status || status->controllerWord() != QLatin1String("human"))
        return {QStringLiteral("Take control"), QStringLiteral("human"), std::nullopt,
                QStringLiteral("The mouse and keyboard come to you. Agents wait until you give it back.")};
    // Tested before any agent is looked up, so control goes back with "none" and no agent attached
    // even if a paused one is known.
    if (status->needsHuman)
        return {QStringLiteral("Give back"), QStringLiteral("none"), std::nullopt,
                QStringLiteral("The agent carries on from where it stopped.")};
    // The status has the first say; the remembered agent only fills in when it names no paused
    // one. Unlike statusLabel, this does not fall back to the status's current agent.
    const std::optional<ComputerAgent> agent = status->pausedAgent ? status->pausedAgent : rememberedAgent;
    if (!agent)
        return {QStringLiteral("Give back"), QStringLiteral("none"), std::nullopt,
                QStringLiteral("Nobody drives it until an agent takes control.")};
    // The full title is used here, not the 20-character form. In compact mode the button drops it,
    // but the hint below still names the agent through agentName.
    if (const std::optional<QString> title = computerTrimmedTitle(agent); title && !compact)
        return {QStringLiteral("Give back to ") + *title, QStringLiteral("agent"), agent,
                QStringLiteral("Hand ") + *title + QStringLiteral(" back the mouse.")};
    return {QStringLiteral("Give back"), QStringLiteral("agent"), agent,
            QStringLiteral("Hand ") + agentName(agent, machines) + QStringLiteral(" back the mouse.")};
}

} // namespace tolvane::ComputerLabels
