// tolvane-homesim: serves the demo fleet on 127.0.0.1.
#include "homesim/HomeServer.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvane-homesim"));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on."), QStringLiteral("port"), QStringLiteral("8787"));
    QCommandLineOption addressOption(QStringLiteral("address"), QStringLiteral("Loopback address to bind."), QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    parser.addOption(portOption);
    parser.addOption(addressOption);
    parser.process(app);
    QTextStream err(stderr);
    const QHostAddress address(parser.value(addressOption));
    tolvane::homesim::HomeServer server;
    if (!server.listen(address, quint16(parser.value(portOption).toUInt()))) {
        err << "tolvane-homesim: refusing to listen on " << parser.value(addressOption)
            << " (only loopback addresses are allowed, and the port must be free)\n";
        return 2;
    }
    err << "tolvane-homesim listening on " << server.baseUrl().toString() << "\n";
    err.flush();
    return app.exec();
}
