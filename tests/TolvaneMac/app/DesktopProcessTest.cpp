// Starts the real tolvane-desktop executable headless and ends it with SIGTERM.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <csignal>

TEST(DesktopProcess, StartsHeadlessAndExitsCleanlyOnSigterm)
{
    const QString program = QCoreApplication::applicationDirPath() + "/../TolvaneMac/tolvane-desktop";
    ASSERT_TRUE(QFileInfo::exists(program)) << program.toStdString();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(10000));
    // Give the window time to come up, then ask it to stop.
    EXPECT_FALSE(process.waitForFinished(1500)) << "exited on its own: " << process.readAllStandardError().toStdString();
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}
