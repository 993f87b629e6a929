/*
 * Renames an OpenCode conversation, lists and runs its commands, and reads and saves its settings.
 * The public methods only move their arguments into file-local coroutines, which hold a copy of
 * the client and so do not need the service object while they run. Errors thrown by the client
 * pass through unchanged; the rename adds one of its own when the answer does not confirm the new
 * title.
 */
#include "TolvaneKit/networking/sessionactions/OpenCodeControlService.h"

#include "TolvaneKit/models/sessionactions/OkResponse.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <QtCore/QRegularExpression>

namespace tolvane {

namespace {

// The machine and id that went out are also what the answer is held against, so both stay
// untouched in this frame until the reply is in.
QCoro::Task<QString> openCodeRename(APIClient client, QString id, QString title, MachineID machine)
{
    // A named local rather than a temporary in the call, because the client may still read the
    // route after the request has gone out.
    const Endpoint endpoint = Endpoint::openCodeTitle(id);
    json::ObjectWriter body;
    body.set(QStringLiteral("title"), title);
    body.set(QStringLiteral("machine"), machine.rawValue);
    QCoro::Task<OpenCodeRenameAnswer> put = client.put<OpenCodeRenameAnswer>(endpoint, body.toOrderedBytes());
    const OpenCodeRenameAnswer answer = co_await std::move(put);
    // Returns the title from the answer, not the one that was asked for, so a caller should show
    // this result.
    if (const auto confirmed = answer.confirmedTitle(machine.rawValue, id)) co_return *confirmed;
    const APIError refusal =
        APIError::transport(answer.error.value_or(OpenCodeControlService::unconfirmedTitleMessage()));
    throw refusal;
}

QCoro::Task<QList<OpenCodeCommand>> openCodeReadCommands(APIClient client, QString id)
{
    const Endpoint endpoint = Endpoint::openCodeCommands(id);
    QCoro::Task<OpenCodeCommandList> get = client.get<OpenCodeCommandList>(endpoint);
    const OpenCodeCommandList list = co_await std::move(get);
    co_return list.commands;
}

// Uses the same route as the command list; only the verb differs, POST here and GET there.
QCoro::Task<void> openCodeRun(APIClient client, QString id, QString command, QString arguments)
{
    const Endpoint endpoint = Endpoint::openCodeCommands(id);
    json::ObjectWriter body;
    body.set(QStringLiteral("command"), command);
    body.set(QStringLiteral("arguments"), arguments);
    // The reply is decoded and then dropped: its content is not looked at, but a reply that fails
    // to decode still throws from the await.
    QCoro::Task<OkResponse> post = client.post<OkResponse>(endpoint, body.toOrderedBytes());
    co_await std::move(post);
}

QCoro::Task<OpenCodeSettingsCatalog> openCodeReadSettings(APIClient client, QString id)
{
    const Endpoint endpoint = Endpoint::openCodeSettings(id);
    QCoro::Task<OpenCodeSettingsCatalog> get = client.get<OpenCodeSettingsCatalog>(endpoint);
    co_return co_await std::move(get);
}

QCoro::Task<void> openCodeSave(APIClient client, QString id, OpenCodeSessionSettings choices)
{
    const Endpoint endpoint = Endpoint::openCodeSettings(id);
    QCoro::Task<OkResponse> put = client.put<OkResponse>(endpoint, choices.toJsonBytes());
    co_await std::move(put);
}

} // namespace

QString OpenCodeControlService::unconfirmedTitleMessage()
{
    return QStringLiteral("The owner did not confirm the OpenCode title.");
}

QCoro::Task<QString> OpenCodeControlService::rename(QString id, QString title, MachineID machine) const
{
    return openCodeRename(m_client, std::move(id), std::move(title), std::move(machine));
}

QCoro::Task<QList<OpenCodeCommand>> OpenCodeControlService::commands(QString id) const
{
    return openCodeReadCommands(m_client, std::move(id));
}

QCoro::Task<void> OpenCodeControlService::run(QString id, QString command, QString arguments) const
{
    return openCodeRun(m_client, std::move(id), std::move(command), std::move(arguments));
}

QCoro::Task<OpenCodeSettingsCatalog> OpenCodeControlService::settings(QString id) const
{
    return openCodeReadSettings(m_client, std::move(id));
}

QCoro::Task<void> OpenCodeControlService::save(QString id, std::optional<QString> model, std::optional<QString> agent,
                                               std::optional<QString> variant) const
{
    // The values are positional: model, agent, variant. All three are optional strings, so a
    // swapped pair would still compile.
    return openCodeSave(m_client, std::move(id),
                        OpenCodeSessionSettings{std::move(model), std::move(agent), std::move(variant)});
}

bool OpenCodeControlService::renameIsDisplayOnly(const QString& id)
{
    // Built once and reused. \A and \z tie the match to the whole id: 36 characters pass, while
    // the same id with a trailing newline fails, which "$" would let through.
    static const QRegularExpression uuid(QStringLiteral(
        "\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    return uuid.match(id).hasMatch();
}

QString OpenCodeControlService::renameLabel(const QString& id)
{
    return renameIsDisplayOnly(id) ? QStringLiteral("Rename display name") : QStringLiteral("Rename");
}

} // namespace tolvane
