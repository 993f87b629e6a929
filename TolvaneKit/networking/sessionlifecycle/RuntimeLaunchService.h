#pragma once
// Starts a new live CLI runtime on one machine with a client-chosen session
// id and hands back a session record for it at once. An answer that does not
// echo exactly that machine, CLI and id is refused.

#include "TolvaneKit/models/sessions/MergedSession.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QByteArray>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

/// The body of a runtime start on "/api/home/trigger"; "action" is always "new".
struct RuntimeLaunchRequest {
    MachineID machine;
    CLIKind cli;
    QString id;
    std::optional<QString> dir;
    std::optional<QString> model;
    std::optional<QString> effort;

    /// Keys "machine", "action", "cli", "id", "dir", "model", "effort" in that
    /// order; the last three only when present.
    QByteArray toJsonBytes() const;
};

class RuntimeLaunchService {
public:
    struct Result {
        MergedSession session;
        std::optional<QString> warning;
    };

    explicit RuntimeLaunchService(APIClient client) : m_client(std::move(client)) {}
    const APIClient& client() const { return m_client; }

    /// "Use this provider's conversation creator."
    static QString providerRefusal();
    /// "The owner did not confirm the exact new session. Refresh its session list before trying again."
    static QString unconfirmedRefusal();

    /// Refuses a disconnected machine, "openrouter" anywhere and "opencode"
    /// on "server" without sending; otherwise starts the CLI with a new
    /// lower-case UUID and returns the record of the confirmed session.
    QCoro::Task<Result> start(CLIKind cli, MachineID location, std::optional<QString> dir = std::nullopt,
                              std::optional<QString> model = std::nullopt, std::optional<QString> effort = std::nullopt,
                              CancellationToken token = CancellationToken::none()) const;

    /// The session id of a new runtime: a random UUID, lower case.
    static QString newSessionID();

private:
    APIClient m_client;
};

} // namespace tolvane
