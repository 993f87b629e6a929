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
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>

namespace tolvane::test {
namespace {

// Uses the path the build defines, or else looks for the program beside the test binary's own
// folder.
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
        // A fatal failure here makes gtest skip the test body, so a missing program shows up as
        // its path and not as a start that times out.
        ASSERT_TRUE(QFileInfo(executablePath()).isExecutable()) << executablePath().toStdString();
    }
    void TearDown() override
    {
        // A serving test leaves the program running. It is asked to end and given five seconds,
        // then killed; the last wait lets the process finish before QProcess is destroyed. For a
        // process that has already ended, that wait returns at once.
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) process.kill();
            process.waitForFinished(5000);
        }
    }

    // A member and not a local, so that TearDown can stop the program even when an ASSERT leaves
    // the test early.
    QProcess process;
};

TEST_F(HomesimExecutable, ServesTheDemoFleetOnAFreePort)
{
    // Starts from the system's environment, so the program keeps what it needs to run and only the
    // password is added.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TOLVANE_HOMESIM_PASSWORD"), QStringLiteral("from-the-environment"));
    process.setProcessEnvironment(environment);
    QByteArray output;
    // Output can arrive in pieces, so it is collected and searched as a whole.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                     [&] { output += process.readAllStandardOutput(); });
    // Port 0 lets the system pick a free port; the real number is known only from the line the
    // program prints.
    process.start(executablePath(), {QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(process.waitForStarted(10000));
    // The group captures the whole base address with its port, and the escaped dots match only
    // real dots.
    const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    ASSERT_TRUE(waitUntil([&] { return listening.match(QString::fromUtf8(output)).hasMatch(); },
                          std::chrono::seconds(20)))
        << output.toStdString() << process.readAllStandardError().toStdString();
    EXPECT_FALSE(output.contains("from-the-environment")); // the password is never printed
    const QUrl base(listening.match(QString::fromUtf8(output)).captured(1));

    QNetworkAccessManager manager;
    const auto url = [&](const QString& path) { return QUrl(base.toString() + path); };
    EXPECT_EQ(HomesimTest::request(manager, url(QStringLiteral("/api/home/health"))).status, 401);
    // With the variable set, another password is refused; the login after this one shows that the
    // variable's password is accepted.
    EXPECT_EQ(HomesimTest::request(manager, url(QStringLiteral("/api/auth/login")), "POST",
                                   R"({"user":"owner","password":"tolvane-demo"})", {{"Content-Type", "application/json"}})
                  .status,
              401);
    const auto login = HomesimTest::request(manager, url(QStringLiteral("/api/auth/login")), "POST",
                                            R"({"user":"owner","password":"from-the-environment"})", {{"Content-Type", "application/json"}});
    ASSERT_EQ(login.status, 200);
    // Set-Cookie carries attributes after the first semicolon. Only the leading name=value pair
    // belongs in the Cookie header sent back.
    const QByteArray cookie = login.header("Set-Cookie").split(';').first();
    ASSERT_TRUE(cookie.startsWith("cli_session="));

    const auto health = HomesimTest::request(manager, url(QStringLiteral("/api/home/health")), "GET", {},
                                             {{"Cookie", cookie}});
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.json().toObject().value(QStringLiteral("ok")), QJsonValue(true));
    // The requests, refused ones included, must not have ended the program.
    EXPECT_EQ(process.state(), QProcess::Running);
}

TEST_F(HomesimExecutable, PrintsTheLocalTmuxNamesAndExits)
{
    // No port is given: with this option the program prints its list and ends by itself.
    process.start(executablePath(), {QStringLiteral("--local-tmux-names")});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 0);
    // Skipping empty parts drops the piece after the last line break: "a\nb\n" gives two names,
    // not three.
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Names and order must both equal the list DemoFleet gives inside the test process.
    EXPECT_EQ(lines, homesim::DemoFleet::localTmuxNames());
}

TEST_F(HomesimExecutable, RefusesNonLoopbackAddressesWithExitCode2)
{
    // Covers the IPv4 and IPv6 wildcards, a private network address and a host name.
    for (const QString& address : {QStringLiteral("0.0.0.0"), QStringLiteral("::"), QStringLiteral("192.168.1.20"),
                                   QStringLiteral("example.org")}) {
        SCOPED_TRACE(address.toStdString());
        // One QProcess serves all four rounds. That works because each round waits for the end of
        // its run; start() on a running process does nothing but warn.
        process.start(executablePath(), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--address"), address});
        ASSERT_TRUE(process.waitForFinished(20000));
        // The exit code has a meaning only after a normal exit, so a crash is ruled out first.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_TRUE(process.readAllStandardError().contains("refusing to listen"));
    }
}

TEST_F(HomesimExecutable, ServesEveryRouteOverTlsWithTheGivenCertificate)
{
    // The folder and the key in it are deleted when this object goes out of scope, so it must
    // outlive every use of the two paths.
    QTemporaryDir folder;
    const QString cert = folder.filePath("cert.pem");
    const QString key = folder.filePath("key.pem");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj",
                              "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0) << "openssl is needed";

    // A TLS port without a certificate is refused.
    QProcess refused;
    // A separate process object keeps `process` free for the real run below. The missing
    // certificate ends this one with code 2, the same code as a refused address.
    refused.start(executablePath(), {"--port", "0", "--tls-port", "1"});
    ASSERT_TRUE(refused.waitForFinished(20000));
    EXPECT_EQ(refused.exitCode(), 2);

    QByteArray output;
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [&] { output += process.readAllStandardOutput(); });
    // A free port for the TLS listener: one the system just gave out.
    quint16 tlsPort = 0;
    {
        // The probe closes at the end of this block and frees the port before the program is told
        // to listen on it.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        tlsPort = probe.serverPort();
    }
    process.start(executablePath(), {"--port", "0", "--tls-port", QString::number(tlsPort), "--tls-cert", cert, "--tls-key", key});
    ASSERT_TRUE(process.waitForStarted(10000));
    // This waits for the plain listener's line, and the TLS line is then looked for in the output
    // gathered so far. The program therefore has to print the TLS line no later than the other.
    ASSERT_TRUE(waitUntil([&] { return output.contains("listening on"); }, std::chrono::seconds(20)))
        << output.toStdString() << process.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("TLS listener on https://127.0.0.1:%1").arg(tlsPort).toUtf8())) << output.toStdString();

    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1/settings/clis/instructions?embedded=1&nativeChrome=1").arg(tlsPort)));
    QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
    // Replaces the system's authorities with the new certificate alone. Being self-signed it is
    // its own issuer, so this is enough for the handshake.
    trust.setCaCertificates(QSslCertificate::fromPath(cert));
    request.setSslConfiguration(trust);
    // Without the manual policy Qt may follow the redirect, and the test would see the sign-in
    // page's status instead of the 302.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, std::chrono::seconds(20)));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302) << "signed out: the sign-in page";
    EXPECT_TRUE(reply->rawHeader("Location").startsWith("/login")) << reply->rawHeader("Location").constData();
    reply->deleteLater();

    // A client that does not trust the certificate gets no answer.
    QNetworkAccessManager stranger; // no connection of the trusting client to reuse
    QNetworkReply* untrusted = stranger.get(QNetworkRequest(QUrl(QStringLiteral("https://127.0.0.1:%1/login").arg(tlsPort))));
    ASSERT_TRUE(waitUntil([&] { return untrusted->isFinished(); }, std::chrono::seconds(20)));
    // The handshake itself must fail, so the error is checked and not an HTTP status, which never
    // comes.
    EXPECT_EQ(untrusted->error(), QNetworkReply::SslHandshakeFailedError);
    untrusted->deleteLater();
}

} // namespace
} // namespace tolvane::test
