#pragma once
// The desktop's own calls to the home server beyond sign-in: the fleet's CLI
// settings, starting a session on a machine, the fleet CLI update, headless
// agent runs, OpenCode conversations and the harness catalogue refresh. The
// hand-built calls go through `FleetAPI::request` (30 s, the agent run 900 s);
// a 2xx answer whose "ok" is false fails as FleetError::http(200, …).

#include "TolvaneKit/models/cli/CLIUpdateOperation.h"
#include "TolvaneKit/models/sessions/OpenCodeSession.h"
#include "TolvaneMac/services/AgentRunResult.h"
#include "TolvaneMac/services/CLISettings.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane::FleetAPI {

inline constexpr double kServiceTimeoutSeconds = 30;
inline constexpr double kAgentRunTimeoutSeconds = 900;

// ---- CLI settings ----------------------------------------------------------

/// GET "/api/cli-settings?platform=mac", decoded strictly.
QCoro::Task<CLISettings> getSettings();

struct PutSettings {
    CLISettingsMap args;
    CLISettingsMap resumeArgs;
    bool importPreexisting = false;
    bool reconnectOnRestart = false;
    std::optional<CLISettingsMap> models;
    std::optional<ReopenWindow> reopenWindowDays;
    std::optional<CliAutoUpdate> cliAutoUpdate;
    std::optional<QJsonObject> dozozaziviz;
};
/// The flat body of a save: the named members, then every `args` entry as a
/// top-level member. An `args` entry named like a member the body writes is
/// left out (and listed in `leftOut`) instead of overwriting it.
QJsonObject putSettingsBody(const PutSettings& settings, QStringList* leftOut = nullptr);
/// PUT "/api/cli-settings" with `putSettingsBody`; any 2xx answer is success.
QCoro::Task<void> putSettings(PutSettings settings);

/// {"platform":"mac","platformSettings": args + "resumeArgs" (or {}), or null without args}.
QJsonObject platformOverrideBody(const std::optional<CLISettingsMap>& args, const std::optional<CLISettingsMap>& resumeArgs);
QCoro::Task<void> putPlatformOverride(std::optional<CLISettingsMap> args, std::optional<CLISettingsMap> resumeArgs);

// ---- Starting a session ----------------------------------------------------

/// {"machine", "action", "cli"} plus "dir", "model", "effort" when given.
QJsonObject triggerBody(const FleetMachine& machine, const QString& action, const QString& cli,
                        const std::optional<QString>& dir, const std::optional<QString>& model,
                        const std::optional<QString>& effort);
/// POST "/api/home/trigger"; the answer's "message", or "launched". "ok"
/// false fails with its "error", or "trigger failed".
QCoro::Task<QString> trigger(FleetMachine machine, QString action, QString cli, std::optional<QString> dir,
                             std::optional<QString> model, std::optional<QString> effort);

// ---- Fleet CLI update ------------------------------------------------------

QCoro::Task<CLIUpdateOperation> startCLIUpdate();
/// "/api/home/update?id=" + the id with everything but RFC 3986 unreserved
/// characters escaped.
QString cliUpdateStatusPath(const QString& id);
QCoro::Task<CLIUpdateOperation> cliUpdateStatus(QString id);

// ---- Agent runs ------------------------------------------------------------

struct AgentCLI {
    QString key;
    QString label;
    friend bool operator==(const AgentCLI&, const AgentCLI&) = default;
};
/// The CLIs a task can be assigned to: settings key and display name, in catalogue order.
QList<AgentCLI> agentCLIs();
/// {"machine", "cli", "prompt"} plus "cwd" when present and not empty.
QJsonObject agentRunBody(const FleetMachine& machine, const QString& cli, const QString& prompt,
                         const std::optional<QString>& cwd);
/// POST "/api/agent/run" (900 s). An answer with "ok" false is returned, not thrown.
QCoro::Task<AgentRunResult> agentRun(FleetMachine machine, QString cli, QString prompt, std::optional<QString> cwd);

// ---- OpenCode and the harness catalogue -------------------------------------

/// {"workspace"} plus "title" and "model" when present and not empty.
QJsonObject openCodeSessionBody(const QString& workspace, const std::optional<QString>& title,
                                const std::optional<QString>& model);
/// POST "/api/home/opencode/sessions"; no session back fails with the
/// answer's "error" or "OpenCode did not create a conversation.".
QCoro::Task<OpenCodeSession> createOpenCodeSession(QString workspace, std::optional<QString> title,
                                                   std::optional<QString> model);
/// GET "/api/home/opencode/sessions"; "ok" is not consulted.
QCoro::Task<QList<OpenCodeSession>> openCodeSessions();

/// Refreshes the shared harness catalogue (a failure logs "harness catalog
/// refresh failed: …") and then, in every case, reads the hosted provider.
/// Never throws.
QCoro::Task<void> refreshHarnessCatalog();

} // namespace tolvane::FleetAPI
