#include "homesim/demo/ComposerDemo.h"

#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace tolvane::homesim {

namespace {

QJsonObject composerDemoCommand(const char* name, const char* description, const char* source, bool interactive)
{
    QJsonObject command{{QStringLiteral("name"), QString::fromUtf8(name)},
                        {QStringLiteral("description"), QString::fromUtf8(description)},
                        {QStringLiteral("interactive"), interactive}};
    if (source) command.insert(QStringLiteral("source"), QString::fromUtf8(source));
    return command;
}

QJsonArray composerDemoCommands()
{
    return QJsonArray{
        composerDemoCommand("/clear", "Clear the conversation history", nullptr, true),
        composerDemoCommand("/compact", "Compact the conversation to save context", nullptr, true),
        composerDemoCommand("/cost", "Show what this session has cost", nullptr, false),
        composerDemoCommand("/help", "List the commands", nullptr, false),
        composerDemoCommand("/login", "Sign in to the provider", nullptr, true),
        composerDemoCommand("/model", "Choose the model", nullptr, true),
        composerDemoCommand("/review", "Review a pull request", nullptr, false),
        composerDemoCommand("/pr-comments", "Read review comments", nullptr, false),
        composerDemoCommand("/release-notes", "Draft release notes from the last tag", "user", false),
        composerDemoCommand("/check-backups", "Verify last night's backup job", "project", false),
        composerDemoCommand("/summarize-logs", "Summarise a log file", "skill", false),
        composerDemoCommand("docs:write-readme", "Write a README for this project", "skill", false),
        composerDemoCommand("docs:summarise", "Summarise the docs folder", "skill", false),
    };
}

int composerDemoEnvNumber(const char* name)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : 0;
}

} // namespace

void installComposerDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    const int status = composerDemoEnvNumber("TOLVANE_HOMESIM_COMMANDS_STATUS");
    const int delayMs = std::min(composerDemoEnvNumber("TOLVANE_HOMESIM_COMMANDS_DELAY_MS"), 120'000);
    server.route("GET", QStringLiteral("/api/home/commands"), signedIn([status, delayMs](const SimRequest& request) {
        SimResponse answer = [&] {
            if (status >= 400) return SimResponse::error(status, QStringLiteral("The command list is not available"));
            const QString cli = request.queryValue(QStringLiteral("cli"));
            const QString machine = request.queryValue(QStringLiteral("machine"));
            if (cli.isEmpty() || machine.isEmpty()) return SimResponse::error(400, QStringLiteral("cli and machine are required"));
            const QJsonArray commands = cli == QLatin1String("openrouter") ? QJsonArray{} : composerDemoCommands();
            return SimResponse::json(QJsonObject{
                {QStringLiteral("ok"), true},
                {QStringLiteral("count"), commands.size()},
                {QStringLiteral("cli"), cli},
                {QStringLiteral("machine"), machine},
                {QStringLiteral("origin"), QStringLiteral("scan")},
                {QStringLiteral("scannedAt"), QStringLiteral("2026-12-17T09:30:00Z")},
                {QStringLiteral("commands"), commands},
            });
        }();
        if (delayMs > 0) answer.withDelay(delayMs);
        return answer;
    }));
}

} // namespace tolvane::homesim
