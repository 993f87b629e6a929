// tmux as the terminals use it: the listing parser, exact targets, the attach
// command line and environments, and the command runner's time-out.
#include "TolvaneMac/terminal/TmuxCommands.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

namespace tolvane {
namespace {

// The parser drops sessions whose cli is not in this set.
const QSet<QString> allowed{QStringLiteral("claude"), QStringLiteral("codex")};

CommandResult ok(const QString& out)
{
    return CommandResult{0, out, QString()};
}

// Fields are separated by tabs: name, creation time, attached. The listing mixes good lines with a
// blank one, a name without a dash ("scratch"), a cli that is not allowed ("dev") and a line with
// only two fields; those four are dropped. A fourth field, as on "claude-z", does no harm.
TEST(TmuxListing, ReadsSessionsNewestFirst)
{
    const TmuxListResult result = TmuxCommands::parseListing(
        ok(QStringLiteral("claude-a1b2-c3\t100\t1\n"
                          "codex-x\t300\t2\n"
                          "codex-y\tsoon\t0\n"
                          "\n"
                          "scratch\t400\t0\n"
                          "dev-1\t500\t0\n"
                          "claude-two\t200\n"
                          "claude-z\t200\t0\textra\n")),
        allowed);
    ASSERT_TRUE(result.success);
    EXPECT_EQ(result.error, std::nullopt);
    QStringList names;
    for (const LocalSession& s : result.sessions) names << s.name;
    // The times are 300, 200, 100 and 0. The unreadable "soon" counts as 0 and so sorts last
    // instead of losing the session.
    EXPECT_EQ(names, (QStringList{"codex-x", "claude-z", "claude-a1b2-c3", "codex-y"}));
    // The name is split at its first dash, so "claude-a1b2-c3" has the id "a1b2-c3" with its own
    // dash kept.
    const LocalSession& first = result.sessions[2];
    EXPECT_EQ(first.cli, "claude");
    EXPECT_EQ(first.id, "a1b2-c3");
    EXPECT_EQ(first.created.toSecsSinceEpoch(), 100);
    EXPECT_TRUE(first.attached);
    EXPECT_EQ(first.title, std::nullopt);
    EXPECT_FALSE(result.sessions[0].attached) << "2 clients is not \"1\"";
    EXPECT_EQ(result.sessions[3].created.toSecsSinceEpoch(), 0) << "an unreadable time is the 1970 epoch";
}

// tmux exits with status 1 both when no server runs and when something is wrong, so the error text
// decides. No server simply means no sessions.
TEST(TmuxListing, FailuresAndNoServer)
{
    const CommandResult noServer{1, {}, QStringLiteral("no server running on /tmp/x")};
    EXPECT_TRUE(TmuxCommands::parseListing(noServer, allowed).success);
    EXPECT_TRUE(TmuxCommands::parseListing(noServer, allowed).sessions.isEmpty());
    const CommandResult noSocket{1, {}, QStringLiteral("error connecting to /tmp/tmux-0/default (No such file or directory)\n")};
    EXPECT_TRUE(TmuxCommands::parseListing(noSocket, allowed).success) << "no socket is no server, not an error";
    // Begins just like the missing socket above; only the reason in brackets differs. Matching on
    // "error connecting to" alone would hide this failure.
    const CommandResult refused{1, {}, QStringLiteral("error connecting to /tmp/tmux-0/default (Permission denied)")};
    EXPECT_EQ(TmuxCommands::parseListing(refused, allowed).error,
              QString("error connecting to /tmp/tmux-0/default (Permission denied)"));
    const TmuxListResult failed =
        TmuxCommands::parseListing(CommandResult{1, {}, QStringLiteral("  lost server\n")}, allowed);
    // The error is trimmed of its outer spaces and newline before it is kept.
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.error, QString("lost server"));
    // With nothing on standard error, the message is made from the status instead.
    const CommandResult silent{3, {}, {}};
    EXPECT_EQ(TmuxCommands::parseListing(silent, allowed).error, QString("tmux failed (status 3)"));
    // Status -1 is what the runner gives when a program could not be started.
    const CommandResult notStarted{-1, {}, QStringLiteral("No such file")};
    EXPECT_EQ(TmuxCommands::parseListing(notStarted, allowed).error, QString("No such file"));
}

TEST(TmuxCommandLines, TargetsAreExactAndTheAttachQuotesTheName)
{
    EXPECT_EQ(TmuxCommands::listArguments()[2].size(), 54);
    // The "=" makes tmux match the whole name; without it, "codex-1" could also reach a session
    // called "codex-12". The send-keys commands below want a pane, hence the colon after the name,
    // and "-l" types the text literally so that a word such as "Enter" is not taken for a key.
    EXPECT_EQ(TmuxCommands::hasSessionArguments("codex-1"), (QStringList{"has-session", "-t", "=codex-1"}));
    EXPECT_EQ(TmuxCommands::typeTextArguments("codex-1", "ls -la"),
              (QStringList{"send-keys", "-t", "=codex-1:", "-l", "ls -la"}));
    EXPECT_EQ(TmuxCommands::pressEnterArguments("codex-1"), (QStringList{"send-keys", "-t", "=codex-1:", "Enter"}));
    // Inside single quotes the shell expands nothing, so $(x) stays as text. A quote in the name
    // closes the string, adds an escaped quote and opens it again.
    EXPECT_EQ(TmuxCommands::shellQuote("it's $(x); y"), QString("'it'\\''s $(x); y'"));
    // With exec, tmux takes the place of the shell, so no shell is left behind after a detach.
    EXPECT_EQ(TmuxCommands::attachCommand("/usr/bin/tmux", "a b"), QString("exec '/usr/bin/tmux' attach -t '=a b'"));
    // Ctrl-B, tmux's default prefix, followed by d. The literal is split because d is a hex digit
    // and would otherwise become part of the escape.
    EXPECT_EQ(QByteArray(TmuxCommands::detachKeys), QByteArray("\x02" "d"));
}

TEST(TmuxCommandLines, EnvironmentsDropTheCallersTmux)
{
    QProcessEnvironment from;
    from.insert("PATH", "/secret/bin");
    from.insert("TMUX", "/tmp/other,1,0");
    from.insert("TMUX_PANE", "%3");
    from.insert("TMUX_TMPDIR", "/tmp/private");
    from.insert("HOME", "/home/o");
    from.insert("USER", "o");
    from.insert("API_TOKEN", "x");
    // The terminal's environment is a short list, not a copy: PATH and API_TOKEN are left out
    // along with the caller's TMUX and TMUX_PANE. TMUX_TMPDIR has to stay, or the attach would
    // look for a different server.
    EXPECT_EQ(TmuxCommands::terminalEnvironment(from),
              (QStringList{"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=en_US.UTF-8", "USER=o", "HOME=/home/o",
                           "TMUX_TMPDIR=/tmp/private"}));
    // commandEnvironment() starts from the real process environment, so the variables are set
    // there. They are removed again before the checks, so a failed check cannot leave them set for
    // later tests.
    qputenv("TMUX", "/tmp/other,1,0");
    qputenv("TMUX_PANE", "%3");
    const QProcessEnvironment commands = TmuxCommands::commandEnvironment();
    qunsetenv("TMUX");
    qunsetenv("TMUX_PANE");
    EXPECT_FALSE(commands.contains("TMUX"));
    EXPECT_FALSE(commands.contains("TMUX_PANE"));
    // Unlike the terminal's short list, this environment keeps the rest of what it inherits.
    EXPECT_TRUE(commands.contains("PATH"));
}

TEST(TmuxCommandRunner, StatusOutputsLaunchFailureAndTimeOut)
{
    const CommandResult echo = TmuxCommands::run("/bin/sh", {"-c", "printf out; printf err >&2; exit 7"});
    EXPECT_EQ(echo.status, 7);
    EXPECT_EQ(echo.standardOutput, "out");
    EXPECT_EQ(echo.standardError, "err");

    const CommandResult missing = TmuxCommands::run("/nonexistent/tmux", {"list-sessions"});
    // No process ran, so there is no exit status; the reason is given as error text instead.
    EXPECT_EQ(missing.status, -1);
    EXPECT_FALSE(missing.standardError.isEmpty());

    QElapsedTimer timer;
    timer.start();
    // The limit is 300 ms against a 30 second sleep. The bound of 5000 ms leaves room for a slow
    // machine while still proving that the run was cut short.
    const CommandResult hung = TmuxCommands::run("/bin/sleep", {"30"}, 300);
    EXPECT_EQ(hung.status, -1);
    EXPECT_LT(timer.elapsed(), 5000) << "killed after its time-out";

    const CommandResult async = test::runTask(TmuxCommands::runAsync("/bin/sh", {"-c", "echo hi"}));
    // The output is passed on as it came, with its newline.
    EXPECT_EQ(async.standardOutput, "hi\n");
}

TEST(TmuxLists, PickableCLIsHoldTolvaneAndTerminalOnce)
{
    const QStringList pickable = TmuxCommands::pickableCLIs();
    // A count of exactly 1 catches a missing entry as well as a doubled one.
    EXPECT_EQ(pickable.count("tolvane"), 1);
    EXPECT_EQ(pickable.count("terminal"), 1);
    EXPECT_EQ(TmuxCommands::clis().last(), "terminal");
}

TEST(Tailscale, StatusFromItsJson)
{
    const TailscaleStatus running = TmuxCommands::parseTailscale(
        ok(R"({"BackendState":"Running","TailscaleIPs":["100.1.2.3","fd7a::1"],"Self":{}})"));
    EXPECT_TRUE(running.connected);
    // The first listed address is the one taken.
    EXPECT_EQ(running.ip, QString("100.1.2.3"));
    const TailscaleStatus stopped = TmuxCommands::parseTailscale(ok(R"({"BackendState":"Stopped"})"));
    EXPECT_FALSE(stopped.connected);
    EXPECT_EQ(stopped.backendState, "Stopped");
    // An array, broken JSON, a missing state and a state that is a number each give the default
    // status rather than a partly filled one.
    for (const char* bad : {"[]", "{", R"({"TailscaleIPs":[]})", R"({"BackendState":1})"})
        EXPECT_EQ(TmuxCommands::parseTailscale(ok(QString::fromUtf8(bad))), TailscaleStatus{}) << bad;
    const CommandResult failed{1, "{}", ""};
    // A non-zero status is decided before the output matters: "{}" is valid JSON, but the state is
    // "unreachable".
    EXPECT_EQ(TmuxCommands::parseTailscale(failed).backendState, "unreachable");
}

} // namespace
} // namespace tolvane
