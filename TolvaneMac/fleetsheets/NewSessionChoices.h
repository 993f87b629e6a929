#pragma once
// The pure rules of the new-session sheet: which CLI keys each kind of
// machine offers, which tiles the CLI grid shows, keeping the chosen CLI
// among the offered ones, the start button's title and enablement, and which
// road a start takes. "terminal" is the plain shell, offered beside the CLIs.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/machines/MachineOS.h"

#include <QtCore/QStringList>

#include <optional>

namespace tolvane::NewSessionChoices {

inline constexpr const char* machineKey = "mac.new.machine";
inline constexpr const char* cliKey = "mac.new.cli";
inline constexpr const char* defaultCLI = "claude";
inline constexpr const char* terminalKey = "terminal";

/// This computer: the pickable kinds that run no hosted model, then
/// "tolvane" and "terminal", each only when missing.
QStringList thisComputerCLIs(const QList<CLIKind>& pickable);
/// The home server: the pickable kinds that are not headless, then "terminal".
QStringList serverCLIs(const QList<CLIKind>& pickable);
/// Another machine's startable keys (in the server's order) then "terminal".
QStringList remoteCLIs(const QStringList& startable);

/// The CLI to store instead of `cli`: none when `clis` holds it or is empty,
/// else the first offered key.
std::optional<QString> reconciled(const QStringList& clis, const QString& cli);

/// In `waiting` and not offered.
bool isWaiting(const QString& key, const QStringList& clis, const QStringList& waiting);
/// The CLI tiles: the offered keys, then the waiting ones not offered; with
/// `addOwnCLI` (a machine of this host's OS) "tolvane" first when missing.
QStringList displayedCLIs(const QStringList& clis, const QStringList& waiting, bool addOwnCLI);
/// "Terminal" for "terminal", else the kind's display name.
QString cliLabel(const QString& key);

/// "Choose model and start", "Open blank terminal" or "Start session".
QString startTitle(bool serverOpenCode, const QString& cli);

struct StartInputs {
    bool busy = false;
    bool disconnected = false;
    QStringList clis;
    QString cli;
    std::optional<QString> model;
};
bool startEnabled(const StartInputs& in);

/// How a start goes: a trigger on the server or another machine, a local
/// tmux session, a runtime launch for this computer (a model or effort was
/// chosen), or the OpenCode creation sheet.
enum class Road { trigger, localTmux, runtimeLaunch, openCode };
Road road(bool thisComputer, bool serverOpenCode, bool modelOrEffortChosen);

/// The model catalogue source for a CLI: "tolvane", "junie" or "cli".
QString modelSource(const QString& cli);

/// Spaces and tabs trimmed at both ends (line breaks kept); none when empty.
std::optional<QString> folder(const QString& typed);

} // namespace tolvane::NewSessionChoices
