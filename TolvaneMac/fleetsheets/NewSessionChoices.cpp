/*
 * Decides what the new-session form offers and allows, using plain functions that hold no state.
 * One group builds the CLI list for a kind of machine, and that list then feeds the check that
 * replaces a choice no longer offered, the tile order and the start check. The rest map a choice
 * to a title, a start route, a model source or a trimmed folder.
 */
#include "TolvaneMac/fleetsheets/NewSessionChoices.h"

namespace tolvane::NewSessionChoices {

namespace {

// Keeps the first position of a key that is already present.
void appendMissing(QStringList& list, const QString& key)
{
    if (!list.contains(key)) list.append(key);
}

} // namespace

QStringList thisComputerCLIs(const QList<CLIKind>& pickable)
{
    QStringList out;
    for (const CLIKind& kind : pickable)
        if (!kind.hostedModel()) appendMissing(out, kind.rawValue);
    appendMissing(out, QStringLiteral("tolvane"));
    appendMissing(out, QString::fromLatin1(terminalKey));
    return out;
}

QStringList serverCLIs(const QList<CLIKind>& pickable)
{
    QStringList out;
    for (const CLIKind& kind : pickable)
        if (!kind.headless()) out.append(kind.rawValue);
    out.append(QString::fromLatin1(terminalKey));
    return out;
}

// The result is not empty even without startable keys: an empty list gives just "terminal".
QStringList remoteCLIs(const QStringList& startable)
{
    QStringList out = startable;
    out.append(QString::fromLatin1(terminalKey));
    return out;
}

// With "claude" stored and "codex", "terminal" offered, the answer is "codex". An empty list
// leaves the stored key alone.
std::optional<QString> reconciled(const QStringList& clis, const QString& cli)
{
    if (clis.isEmpty() || clis.contains(cli)) return std::nullopt;
    return clis.first();
}

bool isWaiting(const QString& key, const QStringList& clis, const QStringList& waiting)
{
    return waiting.contains(key) && !clis.contains(key);
}

QStringList displayedCLIs(const QStringList& clis, const QStringList& waiting, bool addOwnCLI)
{
    QStringList out = clis;
    for (const QString& key : waiting)
        if (!out.contains(key)) out.append(key);
    if (addOwnCLI && !out.contains(QLatin1String("tolvane"))) out.prepend(QStringLiteral("tolvane"));
    return out;
}

QString cliLabel(const QString& key)
{
    if (key == QLatin1String(terminalKey)) return QStringLiteral("Terminal");
    return CLIKind(key).displayName();
}

QString startTitle(bool serverOpenCode, const QString& cli)
{
    if (serverOpenCode) return QStringLiteral("Choose model and start");
    if (cli == QLatin1String(terminalKey)) return QStringLiteral("Open blank terminal");
    return QStringLiteral("Start session");
}

// A waiting tile can be selected but is not in the offered list, so it cannot start.
bool startEnabled(const StartInputs& in)
{
    if (in.busy || in.disconnected || in.clis.isEmpty() || !in.clis.contains(in.cli)) return false;
    return !(in.cli == QLatin1String("junie") && !in.model);
}

// OpenCode is tested first because it also counts as not this computer and would otherwise become
// a trigger.
Road road(bool thisComputer, bool serverOpenCode, bool modelOrEffortChosen)
{
    if (serverOpenCode) return Road::openCode;
    if (!thisComputer) return Road::trigger;
    return modelOrEffortChosen ? Road::runtimeLaunch : Road::localTmux;
}

QString modelSource(const QString& cli)
{
    if (cli == QLatin1String("tolvane")) return QStringLiteral("tolvane");
    if (cli == QLatin1String("junie")) return QStringLiteral("junie");
    return QStringLiteral("cli");
}

// " /work " gives "/work". For all-blank text the first loop runs start up to end, which yields
// none.
std::optional<QString> folder(const QString& typed)
{
    qsizetype start = 0;
    qsizetype end = typed.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(typed.at(start))) ++start;
    while (end > start && blank(typed.at(end - 1))) --end;
    if (start == end) return std::nullopt;
    return typed.mid(start, end - start);
}

} // namespace tolvane::NewSessionChoices
