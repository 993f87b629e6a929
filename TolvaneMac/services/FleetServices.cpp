/*
 * Sends the desktop's service calls to the home server and decodes the answers. Where a call
 * carries members, a separate builder makes the JSON body without any network access, and a
 * coroutine sends it, awaits the raw bytes and decodes them. Request and decoding errors reach the
 * caller of such a call; starting a session and creating an OpenCode conversation also turn a
 * refusal in the answer into a FleetError. The catalogue refresh stands apart: it keeps its
 * failures to itself.
 */
#include "TolvaneMac/services/FleetServices.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/cli/CLIUpdateOperationResponse.h"
#include "TolvaneKit/models/sessions/OpenCodeSessionsResponse.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneMac/auth/FleetAPI.h"
#include "TolvaneMac/auth/FleetError.h"

#include <QtCore/QUrl>

namespace tolvane::FleetAPI {

namespace {

// An empty map gives {}, not a missing member; callers that want the member absent must not insert
// the result.
QJsonObject textMapObject(const CLISettingsMap& map)
{
    QJsonObject o;
    for (auto it = map.begin(); it != map.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

void putOptionalText(QJsonObject& body, const char* key, const std::optional<QString>& value)
{
    // Empty text counts as absent, so nullopt and "" both leave the key out of the body.
    if (value && !value->isEmpty()) body.insert(QString::fromLatin1(key), *value);
}

/// The private answer of the OpenCode create call.
struct OpenCodeCreated {
    bool ok = false;
    std::optional<OpenCodeSession> session;
    std::optional<QString> error;
};

OpenCodeCreated openCodeCreatedFrom(const QByteArray& bytes)
{
    const json::ObjectReader r(json::parse(bytes));
    // The answer must carry "ok"; a missing session or error is left for the caller to judge.
    return {r.required<bool>(u"ok"), r.optional<OpenCodeSession>(u"session"), r.optional<QString>(u"error")};
}

QString fleetServicesErrorText(const std::exception& e)
{
    // The fallback keeps the log line from ending in nothing when the exception has no text.
    const QString text = QString::fromUtf8(e.what());
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

} // namespace

QCoro::Task<CLISettings> getSettings()
{
    auto asking = request(QStringLiteral("/api/cli-settings?platform=mac"), "GET", std::nullopt, kServiceTimeoutSeconds);
    const QByteArray body = co_await std::move(asking);
    co_return CLISettings::fromJson(json::parse(body), QString());
}

QJsonObject putSettingsBody(const PutSettings& s, QStringList* leftOut)
{
    // These three go out in every save, also as false or {}. The optional members below are
    // written only when set: models as nullopt leaves the key out, while an empty map sends {}.
    QJsonObject body{{QStringLiteral("importPreexisting"), s.importPreexisting},
                     {QStringLiteral("reconnectOnRestart"), s.reconnectOnRestart},
                     {QStringLiteral("resumeArgs"), textMapObject(s.resumeArgs)}};
    if (s.models) body.insert(QStringLiteral("models"), textMapObject(*s.models));
    if (s.reopenWindowDays) body.insert(QStringLiteral("reopenWindowDays"), reopenWindowToJson(*s.reopenWindowDays));
    if (s.cliAutoUpdate) {
        // The hour goes out as given; the server clamps it.
        body.insert(QStringLiteral("cliAutoUpdate"),
                    QJsonObject{{QStringLiteral("enabled"), s.cliAutoUpdate->enabled}, {QStringLiteral("hour"), s.cliAutoUpdate->hour}});
    }
    if (s.dozozaziviz) body.insert(QStringLiteral("dozozaziviz"), *s.dozozaziviz);
    // Must name every fixed member of the body, so a member added above needs an entry here too.
    // The check does not depend on what this save contains: an argument entry named "models" is
    // left out even when s.models is unset.
    static const QStringList reserved{QStringLiteral("importPreexisting"), QStringLiteral("reconnectOnRestart"),
                                      QStringLiteral("resumeArgs"),        QStringLiteral("models"),
                                      QStringLiteral("reopenWindowDays"),  QStringLiteral("cliAutoUpdate"),
                                      QStringLiteral("dozozaziviz")};
    for (auto it = s.args.begin(); it != s.args.end(); ++it) {
        if (reserved.contains(it.key())) {
            // With args {"a":"-x","models":"-y"}, "a" becomes a top-level member and "models" goes
            // to the list, if the caller gave one.
            if (leftOut) leftOut->append(it.key());
            continue;
        }
        body.insert(it.key(), it.value());
    }
    return body;
}

// The settings are taken by value, like the arguments of the other calls here, so the coroutine's
// frame owns them across the await; a reference to a caller's temporary could dangle.
QCoro::Task<void> putSettings(PutSettings settings)
{
    QStringList leftOut;
    const QJsonObject body = putSettingsBody(settings, &leftOut);
    // Entries left out do not stop the save: their names are logged and the rest is sent.
    if (!leftOut.isEmpty())
        Log::failure(QStringLiteral("CLI settings save left out arguments named like a settings member: ") +
                     leftOut.join(QStringLiteral(", ")));
    auto sending = request(QStringLiteral("/api/cli-settings"), "PUT", body, kServiceTimeoutSeconds);
    co_await std::move(sending);
}

QJsonObject platformOverrideBody(const std::optional<CLISettingsMap>& args, const std::optional<CLISettingsMap>& resumeArgs)
{
    QJsonObject body{{QStringLiteral("platform"), QStringLiteral("mac")}};
    if (!args) {
        // Without args the member is an explicit null and resumeArgs is ignored, even when given.
        // An empty args map is a different request: it sends {"resumeArgs":{}}.
        body.insert(QStringLiteral("platformSettings"), QJsonValue::Null);
        return body;
    }
    QJsonObject platform = textMapObject(*args);
    // Inserted after the arguments, so the resume map replaces an args entry that happens to be
    // named "resumeArgs". The member is present even when no resume arguments were given.
    platform.insert(QStringLiteral("resumeArgs"), resumeArgs ? textMapObject(*resumeArgs) : QJsonObject());
    body.insert(QStringLiteral("platformSettings"), platform);
    return body;
}

QCoro::Task<void> putPlatformOverride(std::optional<CLISettingsMap> args, std::optional<CLISettingsMap> resumeArgs)
{
    const QJsonObject body = platformOverrideBody(args, resumeArgs);
    auto sending = request(QStringLiteral("/api/cli-settings"), "PUT", body, kServiceTimeoutSeconds);
    co_await std::move(sending);
}

QJsonObject triggerBody(const FleetMachine& machine, const QString& action, const QString& cli,
                        const std::optional<QString>& dir, const std::optional<QString>& model,
                        const std::optional<QString>& effort)
{
    QJsonObject body{{QStringLiteral("machine"), machine.rawValue}, {QStringLiteral("action"), action}, {QStringLiteral("cli"), cli}};
    // Only presence is tested for these three, so an empty text goes out as "", unlike the members
    // written through putOptionalText.
    if (dir) body.insert(QStringLiteral("dir"), *dir);
    if (model) body.insert(QStringLiteral("model"), *model);
    if (effort) body.insert(QStringLiteral("effort"), *effort);
    return body;
}

QCoro::Task<QString> trigger(FleetMachine machine, QString action, QString cli, std::optional<QString> dir,
                             std::optional<QString> model, std::optional<QString> effort)
{
    const QJsonObject body = triggerBody(machine, action, cli, dir, model, effort);
    auto sending = request(QStringLiteral("/api/home/trigger"), "POST", body, kServiceTimeoutSeconds);
    const QByteArray answer = co_await std::move(sending);
    const json::ObjectReader r(json::parse(answer));
    const bool ok = r.required<bool>(u"ok");
    const std::optional<QString> message = r.optional<QString>(u"message");
    const std::optional<QString> error = r.optional<QString>(u"error");
    // The request itself succeeded, so the error carries a fixed 200 with the answer's own text; a
    // caller cannot tell a refusal from the status alone.
    if (!ok) throw FleetError::http(200, error.value_or(QStringLiteral("trigger failed")));
    co_return message.value_or(QStringLiteral("launched"));
}

QCoro::Task<CLIUpdateOperation> startCLIUpdate()
{
    // Sends an empty object as the body, where the GET calls pass nullopt for no body.
    auto sending = request(QStringLiteral("/api/home/update"), "POST", QJsonObject(), kServiceTimeoutSeconds);
    const QByteArray answer = co_await std::move(sending);
    co_return CLIUpdateOperationResponse::fromJson(json::parse(answer), QString()).operation;
}

QString cliUpdateStatusPath(const QString& id)
{
    // Escaping keeps the id inside its query value: "a/b&c" becomes "a%2Fb%26c", so the "&" cannot
    // start another parameter. The escaped text is plain ASCII, which makes the Latin-1 conversion
    // lossless.
    return QStringLiteral("/api/home/update?id=") + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QCoro::Task<CLIUpdateOperation> cliUpdateStatus(QString id)
{
    auto asking = request(cliUpdateStatusPath(id), "GET", std::nullopt, kServiceTimeoutSeconds);
    const QByteArray answer = co_await std::move(asking);
    co_return CLIUpdateOperationResponse::fromJson(json::parse(answer), QString()).operation;
}

QList<AgentCLI> agentCLIs()
{
    QList<AgentCLI> out;
    // Uses the assignment list of the catalogue, not the pickable list that CLISettingKey::known
    // walks, so the two results need not match.
    for (const CLIKind& kind : CLIKind::assignmentPickable()) out.append(AgentCLI{kind.settingsKey(), kind.displayName()});
    return out;
}

QJsonObject agentRunBody(const FleetMachine& machine, const QString& cli, const QString& prompt,
                         const std::optional<QString>& cwd)
{
    QJsonObject body{{QStringLiteral("machine"), machine.rawValue}, {QStringLiteral("cli"), cli}, {QStringLiteral("prompt"), prompt}};
    putOptionalText(body, "cwd", cwd);
    return body;
}

QCoro::Task<AgentRunResult> agentRun(FleetMachine machine, QString cli, QString prompt, std::optional<QString> cwd)
{
    const QJsonObject body = agentRunBody(machine, cli, prompt, cwd);
    // Waits up to 900 s, which is 15 minutes or thirty times the limit of the other calls. Since a
    // run with "ok" false comes back as a normal result, the caller has to look at that member.
    auto sending = request(QStringLiteral("/api/agent/run"), "POST", body, kAgentRunTimeoutSeconds);
    const QByteArray answer = co_await std::move(sending);
    co_return AgentRunResult::fromJson(json::parse(answer), QString());
}

QJsonObject openCodeSessionBody(const QString& workspace, const std::optional<QString>& title,
                                const std::optional<QString>& model)
{
    QJsonObject body{{QStringLiteral("workspace"), workspace}};
    putOptionalText(body, "title", title);
    putOptionalText(body, "model", model);
    return body;
}

QCoro::Task<OpenCodeSession> createOpenCodeSession(QString workspace, std::optional<QString> title,
                                                   std::optional<QString> model)
{
    const QJsonObject body = openCodeSessionBody(workspace, title, model);
    auto sending = request(QStringLiteral("/api/home/opencode/sessions"), "POST", body, kServiceTimeoutSeconds);
    const QByteArray answer = co_await std::move(sending);
    const OpenCodeCreated created = openCodeCreatedFrom(answer);
    // Both conditions are needed: "ok" true without a session also fails, with the fallback text
    // if the answer has no error.
    if (created.ok && created.session) co_return *created.session;
    throw FleetError::http(200, created.error.value_or(QStringLiteral("OpenCode did not create a conversation.")));
}

QCoro::Task<QList<OpenCodeSession>> openCodeSessions()
{
    auto asking = request(QStringLiteral("/api/home/opencode/sessions"), "GET", std::nullopt, kServiceTimeoutSeconds);
    const QByteArray answer = co_await std::move(asking);
    co_return OpenCodeSessionsResponse::fromJson(json::parse(answer), QString()).sessions;
}

QCoro::Task<void> refreshHarnessCatalog()
{
    // One client serves both steps below and lives in the coroutine's frame until the second has
    // finished.
    APIClient client = makeClient(/*allowReconnect=*/false);
    // The await is inside the try because a task's exception surfaces there. Each step has its own
    // try, so a failed catalogue refresh does not skip the hosted provider.
    try {
        auto refreshing = HarnessCatalogStore::shared().refresh(client, networkSession());
        co_await std::move(refreshing);
    } catch (const std::exception& e) {
        Log::failure(QStringLiteral("harness catalog refresh failed: ") + fleetServicesErrorText(e));
    } catch (...) {
        Log::failure(QStringLiteral("harness catalog refresh failed: unknown error"));
    }
    // A failure of this second step is dropped without a log line, which keeps the promise that
    // the task does not throw.
    try {
        auto reading = HarnessCatalogStore::refreshHostedProvider(client);
        co_await std::move(reading);
    } catch (...) {
    }
}

} // namespace tolvane::FleetAPI
