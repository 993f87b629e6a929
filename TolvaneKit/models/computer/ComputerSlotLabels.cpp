// ComputerLabels: the slot and needs-you words, the pool line and the slot a
// Computer screen shows first.
#include "TolvaneKit/models/computer/ComputerLabels.h"

#include <QtCore/QRegularExpression>

namespace tolvane::ComputerLabels {

namespace {

bool slotLabelReady(const ComputerStatus& s) { return s.stateWord() == QLatin1String("ready"); }

/// The first dotted host name in a note, as written; empty when none.
QString slotLabelHost(const QString& note)
{
    // At least one dot is required, so a plain word is never taken for a host. The pattern object
    // is static and so built once.
    static const QRegularExpression pattern(QStringLiteral("[a-z0-9-]+(?:\\.[a-z0-9-]+)+"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(note);
    return match.hasMatch() ? match.captured(0) : QString();
}

// With both parts present, cli "codex" and title "Fix login" give "Codex: Fix login"; only the
// first letter is raised. If either is missing or empty, agentName chooses the words.
QString slotLabelAgentLine(const ComputerAgent& agent, const MachineDirectory& machines)
{
    QString cli = agent.cli.value_or(QString());
    if (!cli.isEmpty()) cli = cli.left(1).toUpper() + cli.mid(1);
    const QString title = agent.title.value_or(QString());
    if (!cli.isEmpty() && !title.isEmpty()) return cli + QStringLiteral(": ") + title;
    return agentName(std::optional<ComputerAgent>(agent), machines);
}

} // namespace

const QHash<QString, QString>& kindWords()
{
    static const QHash<QString, QString> words{
        {QStringLiteral("captcha"), QStringLiteral("a CAPTCHA")},
        {QStringLiteral("passkey"), QStringLiteral("a passkey prompt")},
        {QStringLiteral("sms_code"), QStringLiteral("a text-message code")},
        {QStringLiteral("payment"), QStringLiteral("a payment")},
        {QStringLiteral("login"), QStringLiteral("a login")},
    };
    return words;
}

bool needsYou(const std::optional<ComputerStatus>& status)
{
    return status && status->needsHuman;
}

QString needsYouNote(const std::optional<ComputerStatus>& status)
{
    // Each optional is tested before the next is read, so a status without a need or without a
    // note ends here with an empty text.
    if (!status || !status->needsHuman || !status->needsHuman->note) return {};
    const QString& note = *status->needsHuman->note;
    // One white-space character is enough to treat the note as readable words; a single token such
    // as a bare host name is left out.
    for (QChar c : note)
        if (c.isSpace()) return note;
    return {};
}

QString needsYouWords(const std::optional<ComputerStatus>& status, const MachineDirectory& machines)
{
    const std::optional<ComputerNeedsHuman> needs = status ? status->needsHuman : std::nullopt;
    const QString note = needs && needs->note ? *needs->note : QString();
    const QString host = slotLabelHost(note);
    const QString kind = needs && needs->kind ? *needs->kind : QString();
    QString words = kindWords().value(kind);
    // A known kind takes precedence over the note. For other kinds the note itself becomes the
    // words, unless it is empty or names a host: then "help" is used, and the host is appended
    // below, so the result reads "help on <host>" rather than naming the host twice.
    if (!kindWords().contains(kind)) words = note.isEmpty() || !host.isEmpty() ? QStringLiteral("help") : note;
    QString out = agentName(status ? status->agent : std::nullopt, machines) + QStringLiteral(" needs you: ") + words;
    if (!host.isEmpty()) out += QStringLiteral(" on ") + host;
    return out + QStringLiteral(". Take control, then Give back.");
}

QString slotWho(const std::optional<ComputerStatus>& status, const MachineDirectory& machines)
{
    if (!status) return QStringLiteral("Free");
    const QString state = status->stateWord();
    if (state == QLatin1String("off")) return QStringLiteral("Off");
    if (state == QLatin1String("starting")) return QStringLiteral("Starting\u2026");
    // An unknown state word also lands here and reads "Free", so the controller and agent are
    // looked at only for a ready slot.
    if (state != QLatin1String("ready")) return QStringLiteral("Free");
    const QString controller = status->controllerWord();
    // Tested before the agent, because a status can still carry an agent while the owner has
    // control.
    if (controller == QLatin1String("human")) return QStringLiteral("You");
    // An agent that is present is named whatever the controller word says; this covers a leased
    // slot, whose agent asStatus takes from the lease.
    if (!status->agent) return controller == QLatin1String("agent") ? QStringLiteral("An agent") : QStringLiteral("Free");
    return slotLabelAgentLine(*status->agent, machines);
}

QString slotState(const std::optional<ComputerStatus>& status)
{
    const QString state = status ? status->stateWord() : QString();
    if (state == QLatin1String("ready") || state == QLatin1String("starting")) return state;
    return QStringLiteral("off");
}

QString needsYouBadge(const std::optional<ComputerStatus>& status)
{
    // An absent count is taken as 1, and a count of 0 or less also gives the plain badge.
    const qint64 count = status && status->needsHuman && status->needsHuman->count ? *status->needsHuman->count : 1;
    if (count >= 2) return QStringLiteral("Needs you \u00B7 ") + QString::number(count);
    return QStringLiteral("Needs you");
}

bool inUse(const std::optional<ComputerStatus>& status)
{
    if (!status || !slotLabelReady(*status)) return false;
    const QString controller = status->controllerWord();
    // A lease counts even when nobody is driving, and even when it names no agent.
    return controller == QLatin1String("agent") || controller == QLatin1String("human") || status->lease;
}

ComputerStatusLabel poolLabel(const std::optional<ComputerStatus>& status, const MachineDirectory& machines)
{
    if (!status || !status->isPool()) return statusLabel(status, machines);
    // This list is empty when the answer's ok is not true, even if it has computers; every loop
    // below is then skipped and the label is "Off".
    const QList<ComputerStatus> slotList = status->slotStatuses();
    // A need for a person outranks everything else and is not tied to the slot being ready.
    for (const ComputerStatus& s : slotList)
        if (s.needsHuman) return {QStringLiteral("Needs you"), ComputerTone::waiting, false};
    qsizetype used = 0;
    bool agentDrives = false;
    for (const ComputerStatus& s : slotList) {
        if (inUse(s)) ++used;
        if (s.controllerWord() == QLatin1String("agent")) agentDrives = true;
    }
    // The total is the pool's limit, not the number of entries: two slots in use with no limit
    // sent read "2 of 3 in use". The label shimmers when some slot has an agent as its controller.
    if (used >= 1)
        return {QString::number(used) + QStringLiteral(" of ") + QString::number(status->poolLimit()) + QStringLiteral(" in use"),
                ComputerTone::working, agentDrives};
    for (const ComputerStatus& s : slotList)
        if (slotLabelReady(s)) return {QStringLiteral("Ready"), ComputerTone::live, false};
    for (const ComputerStatus& s : slotList)
        if (s.stateWord() == QLatin1String("starting")) return {QStringLiteral("Starting\u2026"), ComputerTone::working, false};
    return {QStringLiteral("Off"), ComputerTone::saved, false};
}

// Each rule gets its own pass over the slots, so a later slot that meets a stronger rule beats an
// earlier one that meets a weaker rule. If slot 1 is merely ready and slot 3 needs a person, 3 is
// returned. Within one pass the first entry in list order wins.
qint64 pickSlot(const std::optional<ComputerStatus>& status)
{
    if (!status) return 1;
    const QList<ComputerStatus> slotList = status->slotStatuses();
    for (const ComputerStatus& s : slotList)
        if (s.needsHuman) return s.slotNumber();
    for (const ComputerStatus& s : slotList)
        if (slotLabelReady(s) && s.controllerWord() == QLatin1String("agent")) return s.slotNumber();
    for (const ComputerStatus& s : slotList)
        if (inUse(s)) return s.slotNumber();
    for (const ComputerStatus& s : slotList)
        if (slotLabelReady(s)) return s.slotNumber();
    return 1;
}

} // namespace tolvane::ComputerLabels
