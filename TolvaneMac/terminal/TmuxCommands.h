#pragma once
// The tmux sessions of this computer as the desktop terminals use them: the
// record of one session, the command runner every tmux and tailscale call
// goes through (argument lists, a 15-second time-out), the listing and its
// parser, exact session targets, the attach command line and the child
// environment of attached terminals.

#include <QtCore/QDateTime>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

/// One tmux session of this computer, named CLI key, "-", session id.
struct LocalSession {
    QString name;
    QString cli;
    QString id;
    QDateTime created;
    bool attached = false;
    std::optional<QString> title;

    bool operator==(const LocalSession&) const = default;
};
size_t qHash(const LocalSession& session, size_t seed = 0);

struct TailscaleStatus {
    bool connected = false;
    std::optional<QString> ip;
    QString backendState = QStringLiteral("unreachable");
    bool operator==(const TailscaleStatus&) const = default;
};

struct CommandResult {
    int status = -1;
    QString standardOutput;
    QString standardError;
};

struct TmuxListResult {
    bool success = false;
    QList<LocalSession> sessions;
    std::optional<QString> error;
};

namespace TmuxCommands {

inline constexpr int commandTimeoutMs = 15000;
/// Control-B then "d": tmux's default prefix and detach keys.
inline constexpr const char detachKeys[] = "\x02" "d";

/// The catalogued CLI keys, then "terminal".
QStringList clis();
/// The pickable CLI keys without hosted models, then "tolvane" and
/// "terminal" when missing.
QStringList pickableCLIs();

/// tmux and tailscale as found on PATH (the bare name when not found, so
/// that starting fails with a clear error).
QString tmuxProgram();
QString tailscaleProgram();
/// The owner's login shell from the password database ("/bin/sh" when none).
QString loginShell();

/// The environment of every command: this process's, without TMUX and
/// TMUX_PANE (a child of a tmux pane would otherwise talk to that pane's
/// server instead of the one TMUX_TMPDIR names).
QProcessEnvironment commandEnvironment();
/// The environment of an attached terminal: TERM, COLORTERM and LANG fixed;
/// LOGNAME, USER, DISPLAY, LC_TYPE, HOME and TMUX_TMPDIR copied when set.
QStringList terminalEnvironment(const QProcessEnvironment& from = QProcessEnvironment::systemEnvironment());

/// Runs `program` with `arguments` (no shell), reads both outputs, and gives
/// up after `timeoutMs`: the child is killed and the status is -1. A launch
/// failure is status -1 with the reason as standard error. Blocking.
CommandResult run(const QString& program, const QStringList& arguments, int timeoutMs = commandTimeoutMs);
/// `run` on a worker thread.
QCoro::Task<CommandResult> runAsync(QString program, QStringList arguments, int timeoutMs = commandTimeoutMs);

/// "=NAME": exactly that session, never a prefix match.
QString sessionTarget(const QString& name);
/// "=NAME:": the active pane of exactly that session.
QString paneTarget(const QString& name);
QStringList listArguments();
QStringList hasSessionArguments(const QString& name);
QStringList typeTextArguments(const QString& name, const QString& text);
QStringList pressEnterArguments(const QString& name);

/// `text` as one word of a POSIX shell.
QString shellQuote(const QString& text);
/// The login-shell command that replaces the shell by a tmux client attached
/// to exactly `name`.
QString attachCommand(const QString& tmux, const QString& name);

/// Reads a listing answer (status, standard output, standard error).
TmuxListResult parseListing(const CommandResult& result, const QSet<QString>& allowedCLIs);
QCoro::Task<TmuxListResult> fetchSessions(QSet<QString> allowedCLIs);
QCoro::Task<bool> hasSession(QString name);

TailscaleStatus parseTailscale(const CommandResult& result);
QCoro::Task<TailscaleStatus> checkTailscale();

} // namespace TmuxCommands
} // namespace tolvane
