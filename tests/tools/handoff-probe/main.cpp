// A small tool the hand-off crash tests start and kill with SIGKILL at a
// chosen moment. "--mode post" runs one hand-off through the coordinator
// (the test kills it once the server has taken the POST); "--mode store"
// keeps a new request id exactly as the coordinator does before it posts,
// says "stored <id>" and waits to be killed.
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionHandoffCoordinator.h"
#include "tests/support/CookieAuth.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtCore/QUuid>

#include <cstdio>

using namespace tolvane;

namespace {

QCoro::Task<void> runHandoff(SessionHandoffCoordinator* coordinator, SessionHandoffSource source, CLIKind target)
{
    try {
        QCoro::Task<SessionHandoffResponse> running = coordinator->handoff(std::move(source), std::move(target));
        co_await std::move(running);
        std::printf("finished\n");
    } catch (const std::exception& e) {
        std::printf("failed %s\n", e.what());
    }
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QStringList names = {"base", "cookie", "dir", "mode", "machine", "cli", "id", "target"};
    for (const QString& name : names) parser.addOption(QCommandLineOption(name, name, name));
    parser.process(app);

    const SessionHandoffSource source{MachineID(parser.value("machine")), CLIKind(parser.value("cli")), parser.value("id"),
                                      QString()};
    const CLIKind target(parser.value("target"));
    URLSession session;
    const APIClient client(QUrl(parser.value("base")), std::make_shared<test::CookieAuth>(parser.value("cookie")),
                           &session, nullptr, false);

    if (parser.value("mode") == QLatin1String("store")) {
        const SessionHandoffOperationStore store(client.baseURL(), parser.value("dir"));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        store.save(SessionHandoffOperation{id, target}, source.id());
        std::printf("stored %s\n", qPrintable(id));
        std::fflush(stdout);
        return app.exec(); // until killed
    }

    SessionHandoffCoordinator::Options options;
    options.directory = parser.value("dir");
    SessionHandoffCoordinator coordinator(client, options);
    QTimer::singleShot(0, &app, [&] { runHandoff(&coordinator, source, target); });
    return app.exec();
}
