/*
 * Builds tmux and tailscale argument lists, runs them as child processes and turns their output
 * into plain values. The async calls share one path: an argument list goes to runAsync, which
 * calls the blocking run on a worker thread, and the CommandResult goes to a parser or a status
 * test. Failures travel as a non-zero status and error text in that result. The parsers do no I/O
 * and depend only on their arguments.
 */
#include "TolvaneMac/terminal/TmuxCommands.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/CLIKind.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringDecoder>
#include <QtCore/QTimeZone>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace tolvane {

// Covers the same fields as operator==, so equal sessions hash alike. Whether a title exists is
// hashed separately, which keeps a missing title apart from an empty one.
size_t qHash(const LocalSession& session, size_t seed)
{
    seed = ::qHash(session.name, seed);
    seed = ::qHash(session.cli, seed);
    seed = ::qHash(session.id, seed);
    seed = ::qHash(session.created.toMSecsSinceEpoch(), seed);
    seed = ::qHash(session.attached, seed);
    seed = ::qHash(session.title.has_value(), seed);
    if (session.title) seed = ::qHash(*session.title, seed);
    return seed;
}

namespace TmuxCommands {

namespace {

// Decoding is all or nothing: one malformed sequence gives an empty string, not text with
// replacement characters.
QString utf8OrEmpty(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

QString findProgram(const QString& name)
{
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? name : found;
}

} // namespace

QStringList clis()
{
    QStringList out;
    for (const CLIKind& cli : CLIKind::catalogued()) out.append(cli.rawValue);
    out.append(QStringLiteral("terminal"));
    return out;
}

QStringList pickableCLIs()
{
    QStringList out;
    for (const CLIKind& cli : CLIKind::pickable())
        if (!cli.hostedModel()) out.append(cli.rawValue);
    // The contains checks keep the two fixed keys from appearing twice when the catalogue already
    // offers them.
    if (!out.contains(QStringLiteral("tolvane"))) out.append(QStringLiteral("tolvane"));
    if (!out.contains(QStringLiteral("terminal"))) out.append(QStringLiteral("terminal"));
    return out;
}

QString tmuxProgram()
{
    return findProgram(QStringLiteral("tmux"));
}

QString tailscaleProgram()
{
    return findProgram(QStringLiteral("tailscale"));
}

QString loginShell()
{
    // The entry points to storage owned by the C library, so the shell is copied into a QString at
    // once. Only an absolute path to an executable is accepted; an entry such as "zsh" falls
    // through to /bin/sh.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_shell && *entry->pw_shell) {
        const QString shell = QString::fromLocal8Bit(entry->pw_shell);
        if (shell.startsWith(QLatin1Char('/')) && ::access(entry->pw_shell, X_OK) == 0) return shell;
    }
    return QStringLiteral("/bin/sh");
}

QProcessEnvironment commandEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TMUX"));
    environment.remove(QStringLiteral("TMUX_PANE"));
    return environment;
}

QStringList terminalEnvironment(const QProcessEnvironment& from)
{
    QStringList out{QStringLiteral("TERM=xterm-256color"), QStringLiteral("COLORTERM=truecolor"),
                    QStringLiteral("LANG=en_US.UTF-8")};
    // A variable that is not set is left out altogether, so the terminal does not see it as set
    // but empty.
    for (const char* name : {"LOGNAME", "USER", "DISPLAY", "LC_TYPE", "HOME", "TMUX_TMPDIR"}) {
        const QString key = QString::fromLatin1(name);
        if (from.contains(key)) out.append(key + QLatin1Char('=') + from.value(key));
    }
    return out;
}

CommandResult run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(commandEnvironment());
    // With the null device as input, a command that tries to read gets end of file at once and
    // does not hang until the time-out.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // Starting and finishing each get the full timeoutMs, so a call can block for longer than that
    // value in total.
    if (!process.waitForStarted(timeoutMs)) {
        return CommandResult{-1, QString(), process.errorString()};
    }
    if (!process.waitForFinished(timeoutMs)) {
        // The pid is tested because kill with 0 would signal this process's own group. The second
        // wait lets the killed child be collected, and what it had already written is still
        // returned. With 15000 ms the message reads "timed out after 15 s".
        const qint64 pid = process.processId();
        if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGKILL);
        process.waitForFinished(2000);
        return CommandResult{-1, utf8OrEmpty(process.readAllStandardOutput()),
                             QStringLiteral("%1 timed out after %2 s").arg(program).arg(timeoutMs / 1000.0)};
    }
    // A crashed child has no meaningful exit code, so it reports -1, the same status as a failed
    // launch or a time-out.
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return CommandResult{status, utf8OrEmpty(process.readAllStandardOutput()),
                         utf8OrEmpty(process.readAllStandardError())};
}

QCoro::Task<CommandResult> runAsync(QString program, QStringList arguments, int timeoutMs)
{
    // The lambda copies its inputs, so the worker thread shares no strings by reference with the
    // coroutine.
    QFuture<CommandResult> future =
        QtConcurrent::run([program, arguments, timeoutMs] { return run(program, arguments, timeoutMs); });
    CommandResult result = co_await future;
    co_return result;
}

QString sessionTarget(const QString& name)
{
    return QLatin1Char('=') + name;
}

QString paneTarget(const QString& name)
{
    return QLatin1Char('=') + name + QLatin1Char(':');
}

QStringList listArguments()
{
    return {QStringLiteral("list-sessions"), QStringLiteral("-F"),
            QStringLiteral("#{session_name}\t#{session_created}\t#{session_attached}")};
}

QStringList hasSessionArguments(const QString& name)
{
    return {QStringLiteral("has-session"), QStringLiteral("-t"), sessionTarget(name)};
}

QStringList typeTextArguments(const QString& name, const QString& text)
{
    // The -l flag makes tmux type the text literally; without it, text such as "Enter" would be
    // taken as the name of a key.
    return {QStringLiteral("send-keys"), QStringLiteral("-t"), paneTarget(name), QStringLiteral("-l"), text};
}

QStringList pressEnterArguments(const QString& name)
{
    return {QStringLiteral("send-keys"), QStringLiteral("-t"), paneTarget(name), QStringLiteral("Enter")};
}

QString shellQuote(const QString& text)
{
    QString quoted = text;
    // A single quote cannot be escaped inside single quotes, so each one closes the quoting, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString attachCommand(const QString& tmux, const QString& name)
{
    // Both words are quoted on their own, giving for example exec '/usr/bin/tmux' attach -t
    // '=terminal-a'. The two-argument arg() fills both places in one pass, so a "%2" inside the
    // path is not replaced.
    return QStringLiteral("exec %1 attach -t %2").arg(shellQuote(tmux), shellQuote(sessionTarget(name)));
}

TmuxListResult parseListing(const CommandResult& result, const QSet<QString>& allowedCLIs)
{
    if (result.status != 0) {
        // No server: tmux says so, or (some versions) fails to reach a socket that is not there.
        const QString& err = result.standardError;
        // Without a server there are simply no sessions, so this counts as a successful, empty
        // listing. Any other non-zero status is a failure with tmux's own message, or a built one
        // when it said nothing.
        if (err.contains(QStringLiteral("no server"))
            || (err.contains(QStringLiteral("error connecting to")) && err.contains(QStringLiteral("No such file or directory"))))
            return TmuxListResult{true, {}, std::nullopt};
        const QString trimmed = result.standardError.trimmed();
        if (!trimmed.isEmpty()) return TmuxListResult{false, {}, trimmed};
        return TmuxListResult{false, {}, QStringLiteral("tmux failed (status %1)").arg(result.status)};
    }
    QList<LocalSession> sessions;
    for (const QString& line : result.standardOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 3) continue;
        const QString& name = fields[0];
        // Only the first dash separates the CLI key from the id: "terminal-ab-12" gives "terminal"
        // and "ab-12". Names without a dash or with a key outside allowedCLIs belong to other uses
        // of tmux and are skipped.
        const qsizetype dash = name.indexOf(QLatin1Char('-'));
        if (dash < 0) continue;
        const QString cli = name.left(dash);
        if (!allowedCLIs.contains(cli)) continue;
        bool ok = false;
        const double seconds = fields[1].toDouble(&ok);
        // A creation time that cannot be read does not drop the session; it gets the epoch as its
        // date and so sorts behind sessions with a real date.
        const std::optional<qint64> ms = ok ? json::toInt64(seconds * 1000.0, false) : std::nullopt;
        LocalSession session;
        session.name = name;
        session.cli = cli;
        session.id = name.mid(dash + 1);
        session.created = QDateTime::fromMSecsSinceEpoch(ms.value_or(0), Qt::UTC);
        session.attached = fields[2] == QStringLiteral("1");
        sessions.append(session);
    }
    // Newest first. The stable sort keeps tmux's order for sessions created in the same second, so
    // the list does not shuffle between polls.
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const LocalSession& a, const LocalSession& b) { return a.created > b.created; });
    return TmuxListResult{true, sessions, std::nullopt};
}

QCoro::Task<TmuxListResult> fetchSessions(QSet<QString> allowedCLIs)
{
    const QString program = tmuxProgram();
    const QStringList arguments = listArguments();
    QCoro::Task<CommandResult> task = runAsync(program, arguments);
    const CommandResult result = co_await task;
    co_return parseListing(result, allowedCLIs);
}

QCoro::Task<bool> hasSession(QString name)
{
    const QString program = tmuxProgram();
    const QStringList arguments = hasSessionArguments(name);
    QCoro::Task<CommandResult> task = runAsync(program, arguments);
    const CommandResult result = co_await task;
    // Any failure reads as "not there", including a time-out or a missing tmux, so callers cannot
    // tell those cases apart.
    co_return result.status == 0;
}

TailscaleStatus parseTailscale(const CommandResult& result)
{
    // Starts as not connected and "unreachable", and each early return below hands back exactly
    // that. The fields are filled only after the whole answer has been checked, so no half-read
    // status gets out.
    TailscaleStatus status;
    if (result.status != 0) return status;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(result.standardOutput.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return status;
    const QJsonObject object = document.object();
    const QJsonValue state = object.value(QStringLiteral("BackendState"));
    if (!state.isString()) return status;
    std::optional<QStringList> addresses;
    const QJsonValue ips = object.value(QStringLiteral("TailscaleIPs"));
    // A missing or null address list is accepted and just means no address. A value of another
    // type, or one entry that is not a string, rejects the whole answer.
    if (!ips.isUndefined() && !ips.isNull()) {
        if (!ips.isArray()) return status;
        QStringList list;
        for (const QJsonValue& ip : ips.toArray()) {
            if (!ip.isString()) return status;
            list.append(ip.toString());
        }
        addresses = list;
    }
    status.backendState = state.toString();
    if (addresses && !addresses->isEmpty()) status.ip = addresses->first();
    // Being connected takes both the "Running" state and an address. A stopped backend that still
    // lists an address reports that ip but stays disconnected.
    status.connected = status.backendState == QStringLiteral("Running") && addresses && !addresses->isEmpty();
    return status;
}

QCoro::Task<TailscaleStatus> checkTailscale()
{
    const QString program = tailscaleProgram();
    const QStringList arguments{QStringLiteral("status"), QStringLiteral("--json")};
    QCoro::Task<CommandResult> task = runAsync(program, arguments);
    const CommandResult result = co_await task;
    co_return parseTailscale(result);
}

} // namespace TmuxCommands
} // namespace tolvane
