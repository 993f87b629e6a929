// A local terminal attached to a session of a private tmux server: attach to
// exactly the named session whatever its characters, detach on close with
// the session kept, and one report when the session ends elsewhere.
#include "TolvaneMac/terminal/LocalTerminalView.h"

#include "TolvaneKit/components/terminal/TerminalView.h"
#include "TolvaneKit/models/terminal/TerminalEmulator.h"
#include "TolvaneKit/platform/PtyProcess.h"
#include "TolvaneMac/terminal/TmuxCommands.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

namespace tolvane {
namespace {

/// A tmux server of our own: TMUX_TMPDIR points into a temporary folder for
/// the test's life, so no other server is ever touched.
class PrivateTmux : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("tmux")).isEmpty()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_TRUE(dir.isValid());
        // The old value is read before it is overwritten, so TearDown can put it back.
        previous = qgetenv("TMUX_TMPDIR");
        // tmux keeps its server socket below TMUX_TMPDIR, so this has to be set before the first
        // session or view is started.
        qputenv("TMUX_TMPDIR", dir.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // The kill has to come before the variable is restored: afterwards the same command would
        // reach the server of whoever runs the tests and end their sessions.
        if (dir.isValid()) tmux({"kill-server"});
        // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
        // either case ends as unset.
        if (previous.isEmpty())
            qunsetenv("TMUX_TMPDIR");
        else
            qputenv("TMUX_TMPDIR", previous);
    }
    CommandResult tmux(const QStringList& arguments)
    {
        return TmuxCommands::run(TmuxCommands::tmuxProgram(), arguments);
    }
    void newSession(const QString& name)
    {
        // "-d" creates the session without a client, so attachedSessions() stays empty until a
        // view attaches. /bin/cat waits for input and so keeps the pane, and with it the session,
        // alive. A failed assertion here only leaves this helper; the calling test goes on.
        const CommandResult made = tmux({"new-session", "-d", "-s", name, "-x", "80", "-y", "24", "/bin/cat"});
        ASSERT_EQ(made.status, 0) << made.standardError.toStdString();
    }
    /// Names of the sessions with a client attached.
    QStringList attachedSessions()
    {
        // tmux prints one line per client, so a session with two clients would be listed twice.
        // Comparisons with a one-name list therefore also prove that there is a single client.
        const CommandResult listed = tmux({"list-clients", "-F", "#{session_name}"});
        return listed.standardOutput.split('\n', Qt::SkipEmptyParts);
    }

    // The folder sits directly under /tmp because tmux builds its socket path below it, and a Unix
    // socket address holds only a short path.
    QTemporaryDir dir{QStringLiteral("/tmp/tv-XXXXXX")};
    QByteArray previous;
};

TEST_F(PrivateTmux, AttachesToExactlyTheNamedSessionWhateverItsCharacters)
{
    // This file comes into being only if a shell acts on one of the names, for example on
    // codex-$(touch /tmp/tv-abc/ran). The path holds no dot or colon, since tmux replaces both in
    // session names and the later comparison would fail.
    const QString marker = dir.filePath("ran");
    // Session names are a CLI key, "-" and an id; the id may hold anything a
    // shell would act on. (tmux reads a target that starts with "$" as a
    // session id, which a CLI key never does.)
    const QStringList names{QStringLiteral("codex-1"), QStringLiteral("codex-a b"), QStringLiteral("codex-it's"),
                            QStringLiteral("codex-$(touch %1)").arg(marker),
                            QStringLiteral("codex-x;touch %1").arg(marker), QStringLiteral("codex-`touch %1`").arg(marker)};
    newSession(QStringLiteral("codex-12")); // a prefix match would land here
    // All sessions exist before the first attach, so a target that is matched loosely has other
    // sessions to land on.
    for (const QString& name : names) newSession(name);
    for (const QString& name : names) {
        LocalTerminalView view(name);
        view.resize(640, 400);
        ASSERT_TRUE(view.start()) << view.errorString().toStdString();
        // This waits for any client at all and leaves the name to the next check, so a wrong
        // session shows up as a readable mismatch and not as a timeout.
        EXPECT_TRUE(test::waitUntil([&] { return !attachedSessions().isEmpty(); })) << name.toStdString();
        EXPECT_EQ(attachedSessions(), QStringList{name});
        view.close();
        // The list has to be empty before the next name is tried; a client left over from this one
        // would satisfy the next wait at once.
        EXPECT_TRUE(test::waitUntil([&] { return attachedSessions().isEmpty(); })) << "detached";
        EXPECT_FALSE(QFile::exists(marker)) << "the name ran as a command: " << name.toStdString();
    }
}

TEST_F(PrivateTmux, ClosingDetachesAndKeepsTheSession)
{
    newSession("claude-keep");
    // The counter is declared outside the block, so it outlives the view and also counts a report
    // made while the view is destroyed.
    int reports = 0;
    {
        LocalTerminalView view(QStringLiteral("claude-keep"));
        view.onUnexpectedExit = [&](std::optional<int>) { ++reports; };
        view.resize(640, 400);
        ASSERT_TRUE(view.start());
        ASSERT_TRUE(test::waitUntil([&] { return attachedSessions() == QStringList{"claude-keep"}; }));
        // The terminal shows tmux: its status line names the session.
        ASSERT_TRUE(test::waitUntil([&] {
            // The emulator parses apart from this thread, so the frame is read only once it has
            // worked off the output received so far.
            view.emulator()->waitForIdle();
            // tmux draws its status line on the bottom row by default and cuts the left part at
            // ten characters, so the check looks for "[claude" and not for the whole
            // "[claude-keep]".
            const TerminalFramePtr frame = view.emulator()->latestFrame();
            return frame->lines.back()->text().contains("[claude");
        }));
        view.close();
        // The client process has ended before the view goes out of scope, so the count below
        // covers a client that really exited.
        ASSERT_TRUE(test::waitUntil([&] { return !view.process()->isRunning(); }));
    }
    EXPECT_EQ(reports, 0) << "a detach on close is no unexpected exit";
    EXPECT_EQ(tmux(TmuxCommands::hasSessionArguments("claude-keep")).status, 0) << "the session keeps running";
}

TEST_F(PrivateTmux, AClientStartedAfterAResizeGetsTheViewsSize)
{
    newSession("claude-size");
    LocalTerminalView view(QStringLiteral("claude-size"));
    view.resize(900, 560);
    view.show();
    // Showing and resizing take effect through events, so they are delivered before the client is
    // started.
    QCoreApplication::processEvents();
    // Started at once: the resize may still wait on the parser thread.
    ASSERT_TRUE(view.start());
    ASSERT_TRUE(test::waitUntil([&] { return attachedSessions() == QStringList{"claude-size"}; }));
    // The expectation comes from the emulator and not from fixed numbers, because columns and rows
    // depend on the font's cell size.
    const QString expected = QStringLiteral("%1x%2").arg(view.emulator()->columns()).arg(view.emulator()->rows());
    EXPECT_NE(expected, "80x24") << "the view is larger than the default";
    // The client may attach with one size and be given the final one a moment later, so the size
    // is polled and not read once.
    EXPECT_TRUE(test::waitUntil([&] {
        return tmux({"list-clients", "-F", "#{client_width}x#{client_height}"}).standardOutput.trimmed() == expected;
    })) << tmux({"list-clients", "-F", "#{client_width}x#{client_height}"}).standardOutput.toStdString();
    view.close();
    ASSERT_TRUE(test::waitUntil([&] { return !view.process()->isRunning(); }));
}

TEST_F(PrivateTmux, AKillElsewhereIsReportedOnce)
{
    newSession("codex-gone");
    LocalTerminalView view(QStringLiteral("codex-gone"));
    // The list keeps each report with its code, so a second one would show in the size.
    QList<std::optional<int>> reports;
    view.onUnexpectedExit = [&](std::optional<int> code) { reports << code; };
    ASSERT_TRUE(view.start());
    ASSERT_TRUE(test::waitUntil([&] { return attachedSessions() == QStringList{"codex-gone"}; }));
    // The "=" makes tmux match the name exactly. The command runs as a separate client of the same
    // server, so the view learns of the end only through its own client exiting.
    ASSERT_EQ(tmux({"kill-session", "-t", "=codex-gone"}).status, 0);
    ASSERT_TRUE(test::waitUntil([&] { return !reports.isEmpty(); }));
    // The condition is never true, so this runs the event loop for the full 200 ms and gives a
    // second report time to arrive.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.first().has_value());
}

TEST_F(PrivateTmux, AMissingSessionEndsTheClientAtOnce)
{
    LocalTerminalView view(QStringLiteral("codex-none"));
    // The outer optional tells whether a report came, the inner one whether that report carries an
    // exit code.
    std::optional<std::optional<int>> report;
    view.onUnexpectedExit = [&](std::optional<int> code) { report = code; };
    // start() succeeds although the session does not exist: it is the tmux client that finds this
    // out, and its exit brings the report.
    ASSERT_TRUE(view.start());
    ASSERT_TRUE(test::waitUntil([&] { return report.has_value(); }));
    // A report without a code reads as 0 here and fails too, so the client must have ended with a
    // nonzero code.
    EXPECT_NE(report->value_or(0), 0);
}

TEST(PtyProcess, RunsAChildOnATerminalOfTheGivenSize)
{
    PtyProcess process;
    QByteArray seen;
    std::optional<std::optional<int>> ended;
    // Output may arrive in pieces of any size, so the bytes are collected and the checks search
    // the whole.
    QObject::connect(&process, &PtyProcess::output, [&](const QByteArray& bytes) { seen += bytes; });
    QObject::connect(&process, &PtyProcess::finished, [&](std::optional<int> code) { ended = code; });
    // The shell prints its terminal size and environment, then blocks in read until the test
    // writes a line, and leaves with 3. Rows come before columns in the call, 33 then 101, the
    // same order in which stty prints them.
    ASSERT_TRUE(process.start("/bin/sh", {"-c", "stty size; echo \"$TERM|$PATH\"; read line; echo got:$line; exit 3"},
                              {"TERM=xterm-256color"}, 33, 101));
    ASSERT_TRUE(test::waitUntil([&] { return seen.contains("|"); }));
    EXPECT_TRUE(seen.contains("33 101")) << seen.toStdString();
    // The child is given TERM and no PATH. Some shells then leave PATH empty, others fill in a
    // default that starts with "/", so both are accepted. The terminal turns the newline into
    // "\r\n".
    EXPECT_TRUE(seen.contains("xterm-256color|\r\n") || seen.contains("xterm-256color|/")) << seen.toStdString();
    // A carriage return is what the Enter key sends; the terminal's line discipline turns it into
    // the newline that ends read.
    process.write("hello\r");
    ASSERT_TRUE(test::waitUntil([&] { return ended.has_value(); }));
    // The terminal echoes the typed "hello" by itself, so the "got:" prefix is what proves that
    // the shell read it.
    EXPECT_TRUE(seen.contains("got:hello"));
    EXPECT_EQ(*ended, std::optional<int>(3));
    EXPECT_FALSE(process.isRunning());

    PtyProcess missing;
    std::optional<std::optional<int>> missingEnd;
    QObject::connect(&missing, &PtyProcess::finished, [&](std::optional<int> code) { missingEnd = code; });
    // A missing program is not a failure of start(): it becomes known in the child, which ends
    // with 127, the shell's code for a command not found.
    ASSERT_TRUE(missing.start("/nonexistent/program", {}, {}, 24, 80));
    ASSERT_TRUE(test::waitUntil([&] { return missingEnd.has_value(); }));
    EXPECT_EQ(*missingEnd, std::optional<int>(127));
}

} // namespace
} // namespace tolvane
