// Starts the real tolvane-desktop executable headless and ends it with SIGTERM.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <csignal>

TEST(DesktopProcess, StartsHeadlessAndExitsCleanlyOnSigterm)
{
    const QString program = QCoreApplication::applicationDirPath() + "/../TolvaneMac/tolvane-desktop";
    ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Its settings, launch marker and report folder stay out of the real home.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CACHE_HOME", home.filePath("cache"));
    process.setProcessEnvironment(env);
    // Started with SIGTERM blocked: a signal that arrives before the app has
    // set up its handler stays pending instead of killing it, however slow
    // the start is. The app unblocks it once it quits cleanly on it.
    process.setChildProcessModifier([] {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
    });
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(10000));
    // Give the window time to come up, then ask it to stop.
    EXPECT_FALSE(process.waitForFinished(1500)) << "exited on its own: " << process.readAllStandardError().toStdString();
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}
