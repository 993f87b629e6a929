// The tolvane-homesim executable: serves the demo fleet on a free loopback
// port and refuses any other address.
#include "support/HomesimFixture.h"
#include "support/RunTask.h"

#include "homesim/DemoFleet.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QNetworkAccessManager>

namespace tolvane::test {
namespace {

QString executablePath()
{
#ifdef TOLVANE_HOMESIM_EXECUTABLE
    return QStringLiteral(TOLVANE_HOMESIM_EXECUTABLE);
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../homesim/tolvane-homesim");
#endif
}

class HomesimExecutable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(executablePath()).isExecutable()) << executablePath().toStdString();
    }
    void TearDown() override
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) process.kill();
            process.waitForFinished(5000);
        }
    }

    QProcess process;
};

TEST_F(HomesimExecutable, ServesTheDemoFleetOnAFreePort)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOLVANE_HOMESIM_PASSWORD"), QStringLiteral("from-the-environment"));
    process.setProcessEnvironment(environment);
    QByteArray output;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                     [&] { output += process.readAllStandardOutput(); });
    process.start(executablePath(), {QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(process.waitForStarted(10000));
    const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    ASSERT_TRUE(waitUntil([&] { return listening.match(QString::fromUtf8(output)).hasMatch(); },
                          std::chrono::seconds(20)))
        << output.toStdString() << process.readAllStandardError().toStdString();
    EXPECT_FALSE(output.contains("from-the-environment")); // the password is never printed
    const QUrl base(listening.match(QString::fromUtf8(output)).captured(1));

    QNetworkAccessManager manager;
    const auto url = [&](const QString& path) { return QUrl(base.toString() + path); };
    EXPECT_EQ(HomesimTest::request(manager, url(QStringLiteral("/api/home/health"))).status, 401);
    EXPECT_EQ(HomesimTest::request(manager, url(QStringLiteral("/api/auth/login")), "POST",
                                   R"({"user":"owner","password":"tolvane-demo"})", {{"Content-Type", "application/json"}})
                  .status,
              401);
    const auto login = HomesimTest::request(manager, url(QStringLiteral("/api/auth/login")), "POST",
                                            R"({"user":"owner","password":"from-the-environment"})", {{"Content-Type", "application/json"}});
    ASSERT_EQ(login.status, 200);
    const QByteArray cookie = login.header("Set-Cookie").split(';').first();
    ASSERT_TRUE(cookie.startsWith("cli_session="));

    const auto health = HomesimTest::request(manager, url(QStringLiteral("/api/home/health")), "GET", {},
                                             {{"Cookie", cookie}});
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.json().toObject().value(QStringLiteral("ok")), QJsonValue(true));
    EXPECT_EQ(process.state(), QProcess::Running);
}

TEST_F(HomesimExecutable, PrintsTheLocalTmuxNamesAndExits)
{
    process.start(executablePath(), {QStringLiteral("--local-tmux-names")});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, homesim::DemoFleet::localTmuxNames());
}

TEST_F(HomesimExecutable, RefusesNonLoopbackAddressesWithExitCode2)
{
    for (const QString& address : {QStringLiteral("0.0.0.0"), QStringLiteral("::"), QStringLiteral("192.168.1.20"),
                                   QStringLiteral("example.org")}) {
        SCOPED_TRACE(address.toStdString());
        process.start(executablePath(), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--address"), address});
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_TRUE(process.readAllStandardError().contains("refusing to listen"));
    }
}

} // namespace
} // namespace tolvane::test
