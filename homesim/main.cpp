// tolvane-homesim: serves the demo fleet on a loopback address, so that the
// desktop app can be run against something real.
#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "homesim/TlsFront.h"
#include "homesim/demo/ConnectionsDemo.h"
#include "homesim/demo/OrganizerDemo.h"
#include "homesim/demo/PagesDemo.h"
#include "homesim/demo/RemoteTerminalsDemo.h"
#include "homesim/frames/ComputerFrames.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTextStream>

#include <exception>
#include <memory>

namespace {

// Exit code for arguments the program will not run with, among them an unreadable token file. A
// failure to start, such as a port in use, exits with 1.
constexpr int kExitRefused = 2;
// Together the two limits hold the logged bodies to 1000 * 4096 = 4,096,000 bytes, about 4 MB,
// however long the server runs.
constexpr qsizetype kLoggedRequests = 1000;
constexpr qsizetype kLoggedBodyBytes = 4096;

QHostAddress parseAddress(const QString& text)
{
    if (text.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return QHostAddress(QHostAddress::LocalHost);
    return QHostAddress(text);
}

} // namespace

// Runs in an order that matters: parse and check the options, set the demo's choices, install the
// fleet's routes, open the main port, then the optional listeners, and at last enter the event
// loop. An early return on the way destroys whatever had been started.
int main(int argc, char** argv)
{
    using tolvane::homesim::DemoFleet;
    using tolvane::homesim::HomeServer;

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvane-homesim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stand-in home server: serves a demo fleet on a loopback address.\n"
                       "Sign in with any user name and the demo password: --password, else the %1 "
                       "environment variable, else the demo default \"%2\".")
            .arg(QString::fromLatin1(DemoFleet::kPasswordEnvironmentVariable),
                 QString::fromLatin1(DemoFleet::kDefaultDemoPassword)));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("8787"));
    const QCommandLineOption addressOption(QStringLiteral("address"),
                                           QStringLiteral("Loopback address to listen on (127.0.0.1, ::1)."),
                                           QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption passwordOption(QStringLiteral("password"), QStringLiteral("Demo sign-in password."),
                                            QStringLiteral("password"));
    parser.addOption(portOption);
    parser.addOption(addressOption);
    parser.addOption(passwordOption);
    const QCommandLineOption sessionsOption(
        QStringLiteral("sessions"), QStringLiteral("Serve this many extra generated sessions (seeded, the same each run)."),
        QStringLiteral("count"), QStringLiteral("0"));
    parser.addOption(sessionsOption);
    const QCommandLineOption listenerOption(
        QStringLiteral("listener-port"),
        QStringLiteral("Also serve a session-listener stand-in (\"/live\", \"/trigger\") on this loopback port; its "
                       "bearer token is read from the file named by --listener-token-file."),
        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption listenerTokenOption(QStringLiteral("listener-token-file"),
                                                 QStringLiteral("File holding the session listener's bearer token."),
                                                 QStringLiteral("path"));
    const QCommandLineOption ttydOption(QStringLiteral("ttyd-port"),
                                        QStringLiteral("Also serve a ttyd stand-in (\"/token\", \"/ws\") on this loopback port; "
                                                       "its Basic credentials are read from --ttyd-basic-file."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption ttydBasicOption(QStringLiteral("ttyd-basic-file"),
                                             QStringLiteral("File holding the ttyd stand-in's Basic credentials."),
                                             QStringLiteral("path"));
    const QCommandLineOption pagesOption(QStringLiteral("pages-port"),
                                         QStringLiteral("Also serve the demo pages host (\"/p/<id>/\") on this loopback port; "
                                                        "page addresses then point there."),
                                         QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(pagesOption);
    const QCommandLineOption tlsPortOption(
        QStringLiteral("tls-port"),
        QStringLiteral("Also serve every route over TLS on this loopback port (needs --tls-cert and --tls-key)."),
        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption tlsCertOption(QStringLiteral("tls-cert"), QStringLiteral("PEM certificate of the TLS listener."),
                                           QStringLiteral("path"));
    const QCommandLineOption tlsKeyOption(QStringLiteral("tls-key"), QStringLiteral("PEM RSA key of the TLS listener."),
                                          QStringLiteral("path"));
    parser.addOption(tlsPortOption);
    parser.addOption(tlsCertOption);
    parser.addOption(tlsKeyOption);
    parser.addOption(listenerOption);
    parser.addOption(listenerTokenOption);
    parser.addOption(ttydOption);
    parser.addOption(ttydBasicOption);
    const QCommandLineOption localTmuxOption(
        QStringLiteral("local-tmux-names"),
        QStringLiteral("Print the tmux names of the demo fleet's live sessions on this computer, one a line, and exit."));
    parser.addOption(localTmuxOption);
    const QCommandLineOption connectionsOption(
        QStringLiteral("connections"),
        QStringLiteral("The demo Google connection: \"connected\" (a saved client, a connected account and Google Cloud signed in with a project) or \"fresh\" (nothing set up)."),
        QStringLiteral("state"), QStringLiteral("connected"));
    parser.addOption(connectionsOption);
    // Needs the options added above to be complete: it prints the help or reports an unknown
    // option and then ends the process itself, so nothing below runs in those cases.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Answered before the other values are checked and before a port is opened, so it works while
    // another instance is running.
    if (parser.isSet(localTmuxOption)) {
        for (const QString& name : DemoFleet::localTmuxNames()) out << name << "\n";
        return 0;
    }
    const QString connections = parser.value(connectionsOption);
    if (connections != QLatin1String("connected") && connections != QLatin1String("fresh")) {
        err << "tolvane-homesim: --connections is \"connected\" or \"fresh\", not " << connections << "\n";
        return kExitRefused;
    }
    // One option drives two opposite switches: "connected" gives fresh false and signed in true,
    // "fresh" the reverse. They are set before the fleet is installed below.
    tolvane::homesim::setConnectionsDemoStartsFresh(connections == QLatin1String("fresh"));
    tolvane::homesim::setConnectionsDemoCloudSignedIn(connections == QLatin1String("connected"));
    const QHostAddress address = parseAddress(parser.value(addressOption));
    if (address.isNull() || !address.isLoopback()) {
        err << "tolvane-homesim: refusing to listen on " << parser.value(addressOption)
            << ": only loopback addresses (127.0.0.1, ::1) are allowed\n";
        return kExitRefused;
    }
    bool portOk = false;
    // toUInt fails on "-1" and "abc" but accepts 65536, which the range test then stops; the cast
    // to quint16 further down would turn it into 0. A port of 0 passes and lets the system pick.
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "tolvane-homesim: not a port: " << parser.value(portOption) << "\n";
        return kExitRefused;
    }

    bool sessionsOk = false;
    // toInt gives 0 on failure, so the flag is what tells "abc" from a real 0.
    const int generatedSessions = parser.value(sessionsOption).toInt(&sessionsOk);
    if (!sessionsOk || generatedSessions < 0 || generatedSessions > 100000) {
        err << "tolvane-homesim: not a session count (0 to 100000): " << parser.value(sessionsOption) << "\n";
        return kExitRefused;
    }
    tolvane::homesim::setOrganizerDemoGeneratedSessions(generatedSessions);

    QString password = parser.value(passwordOption);
    // An empty --password counts as not given, and the environment variable is tried next.
    if (password.isEmpty()) password = qEnvironmentVariable(DemoFleet::kPasswordEnvironmentVariable);
    // Remembered before the default is filled in, because the closing message says which kind of
    // password is in use without printing it.
    const bool demoDefault = password.isEmpty();
    if (demoDefault) password = QString::fromLatin1(DemoFleet::kDefaultDemoPassword);

    // Page addresses point at the pages host when one is served.
    const uint pagesPort = parser.value(pagesOption).toUInt();
    if (pagesPort > 0 && pagesPort <= 65535)
        tolvane::homesim::setPagesDemoOrigin(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(pagesPort)));

    HomeServer server;
    // A demo server runs for hours: it keeps only the newest requests, with
    // their bodies cut, instead of everything it was ever sent.
    server.setRequestLogLimit(kLoggedRequests, kLoggedBodyBytes);
    try {
        // The fleet is destroyed at the end of this block while the server runs on, so the
        // handlers it installs must not refer back to it.
        DemoFleet fleet(password);
        tolvane::homesim::ComputerFrames::install(); // the demo computers' live screens
        fleet.install(server);
    } catch (const std::exception& e) {
        err << "tolvane-homesim: " << e.what() << "\n";
        return 1;
    }
    // Opened once the routes are in place, so an early request already finds them. The cast cannot
    // lose anything, since the port was checked to be at most 65535.
    if (!server.listen(address, quint16(port))) {
        err << "tolvane-homesim: cannot listen on " << address.toString() << " port " << port
            << " (is it in use?)\n";
        return 1;
    }
    // Trims the ends, so the newline an editor leaves after the secret does not become part of it.
    // A file that cannot be read and one with nothing but white space both give an empty text,
    // which the callers treat as missing.
    const auto readSecret = [](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return QString();
        return QString::fromUtf8(file.readAll()).trimmed();
    };
    // Declared outside the if, like the other optional listeners below, so that it lives until
    // main returns and not just to the end of the block that starts it.
    std::unique_ptr<tolvane::homesim::SessionListenerSim> listener;
    if (const uint listenerPort = parser.value(listenerOption).toUInt(); listenerPort > 0 && listenerPort <= 65535) {
        const QString token = readSecret(parser.value(listenerTokenOption));
        if (token.isEmpty()) {
            err << "tolvane-homesim: --listener-port needs a readable --listener-token-file\n";
            return kExitRefused;
        }
        listener = std::make_unique<tolvane::homesim::SessionListenerSim>(token);
        if (!listener->listen(quint16(listenerPort))) {
            err << "tolvane-homesim: cannot listen on the listener port " << listenerPort << "\n";
            return 1;
        }
        out << "session listener stand-in on 127.0.0.1:" << listenerPort << "\n";
    }
    std::unique_ptr<HomeServer> pagesHost;
    if (pagesPort > 0 && pagesPort <= 65535) {
        pagesHost = std::make_unique<HomeServer>();
        tolvane::homesim::installPagesHost(*pagesHost);
        if (!pagesHost->listen(QHostAddress::LocalHost, quint16(pagesPort))) {
            err << "tolvane-homesim: cannot listen on the pages port " << pagesPort << "\n";
            return 1;
        }
        out << "pages host on 127.0.0.1:" << pagesPort << "\n";
    }
    std::unique_ptr<tolvane::homesim::TtydPeerSim> ttyd;
    if (const uint ttydPort = parser.value(ttydOption).toUInt(); ttydPort > 0 && ttydPort <= 65535) {
        const QString basic = readSecret(parser.value(ttydBasicOption));
        if (basic.isEmpty()) {
            err << "tolvane-homesim: --ttyd-port needs a readable --ttyd-basic-file\n";
            return kExitRefused;
        }
        ttyd = std::make_unique<tolvane::homesim::TtydPeerSim>(basic, QStringLiteral("demo-terminal-token"));
        if (!ttyd->listen(quint16(ttydPort))) {
            err << "tolvane-homesim: cannot listen on the ttyd port " << ttydPort << "\n";
            return 1;
        }
        out << "ttyd stand-in on 127.0.0.1:" << ttydPort << "\n";
    }
    std::unique_ptr<tolvane::homesim::TlsFront> tls;
    if (const uint tlsPort = parser.value(tlsPortOption).toUInt(); tlsPort > 0 && tlsPort <= 65535) {
        QString problem;
        const std::optional<QSslConfiguration> configuration =
            tolvane::homesim::TlsFront::configuration(parser.value(tlsCertOption), parser.value(tlsKeyOption), &problem);
        if (!configuration) {
            err << "tolvane-homesim: --tls-port needs --tls-cert and --tls-key: " << problem << "\n";
            return kExitRefused;
        }
        // Takes the port the server really got: with --port 0 the option's value would be 0. The
        // main server must therefore be listening before this point.
        tls = std::make_unique<tolvane::homesim::TlsFront>(*configuration, server.port());
        if (!tls->listen(address, quint16(tlsPort))) {
            err << "tolvane-homesim: cannot listen on the TLS port " << tlsPort << "\n";
            return 1;
        }
        out << "TLS listener on https://" << address.toString() << ":" << tlsPort << "\n";
    }
    // Comes after the optional listeners, whose failures have returned by now. baseUrl shows the
    // actual port, also when 0 was asked for.
    out << "tolvane-homesim listening on " << server.baseUrl().toString() << "\n";
    out << (demoDefault ? "sign-in password: the demo default (see --help)\n"
                        : "sign-in password: as given\n");
    // exec does not return while the server runs, so without the flush these lines could sit in
    // the stream's buffer until the program ends.
    out.flush();
    return app.exec();
}
