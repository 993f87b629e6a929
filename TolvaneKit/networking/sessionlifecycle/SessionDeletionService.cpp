/*
 * Asks the server to delete one saved session and accepts the receipt only if it names that
 * session and confirms a backup. `deleteSession` copies the client into the coroutine
 * `postDelete`, which builds the body, waits and judges the decoded receipt.
 */
#include "TolvaneKit/networking/sessionlifecycle/SessionDeletionService.h"
#include "TolvaneKit/networking/Endpoint.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/JsonDecoderHook.h"

namespace tolvane {

namespace {

struct DeletionReceipt {
    bool ok = false;
    std::optional<QString> machine;
    std::optional<QString> cli;
    std::optional<QString> id;
    std::optional<bool> backupCreated;
    std::optional<bool> killed;
    std::optional<QString> error;

    // A missing "ok" fails the decoding, while other missing fields stay empty and are judged in
    // `postDelete`.
    static DeletionReceipt fromJson(const QJsonValue& value, const QString& path)
    {
        const json::ObjectReader r(value, path);
        DeletionReceipt receipt;
        receipt.ok = r.required<bool>(u"ok");
        receipt.machine = r.optional<QString>(u"machine");
        receipt.cli = r.optional<QString>(u"cli");
        receipt.id = r.optional<QString>(u"id");
        receipt.backupCreated = r.optional<bool>(u"backupCreated");
        receipt.killed = r.optional<bool>(u"killed");
        receipt.error = r.optional<QString>(u"error");
        return receipt;
    }
};

QCoro::Task<bool> postDelete(APIClient client, MachineID location, CLIKind cli, QString id, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::homeDeleteSaved(); // read by the client after the request
    QCoro::Task<DeletionReceipt> post =
        client.post<DeletionReceipt>(endpoint, SessionDeletionService::requestBody(location, cli, id), token);
    const DeletionReceipt receipt = co_await std::move(post);
    // An empty optional equals no value, so an absent field counts as unconfirmed: "ok" true with
    // the right identity but no "backupCreated" still throws. A throw here therefore does not
    // prove that the session still exists on the server.
    const bool confirmed = receipt.ok && receipt.backupCreated == true && receipt.machine == location.rawValue &&
                           receipt.cli == cli.rawValue && receipt.id == id;
    if (!confirmed) throw APIError::transport(receipt.error.value_or(SessionDeletionService::unconfirmedRefusal()));
    // A receipt without "killed" gives false, the same as one that says no process was stopped.
    co_return receipt.killed == true;
}

} // namespace

QString SessionDeletionService::unconfirmedRefusal()
{
    return QStringLiteral("The owner did not confirm this session and its private backup.");
}

// `location`, `cli` and `id` are only borrowed here, as `postDelete` needs them again to compare
// with the receipt.
QByteArray SessionDeletionService::requestBody(const MachineID& location, const CLIKind& cli, const QString& id)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), location.toJson());
    w.set(QStringLiteral("cli"), cli.rawValue);
    w.set(QStringLiteral("id"), id);
    w.set(QStringLiteral("stopFirst"), true);
    return w.toOrderedBytes();
}

QCoro::Task<bool> SessionDeletionService::deleteSession(MachineID location, CLIKind cli, QString id,
                                                        CancellationToken token) const
{
    return postDelete(m_client, std::move(location), std::move(cli), std::move(id), std::move(token));
}

} // namespace tolvane

// The fuzz driver feeds this decoder too.
TOLVANE_JSON_DECODER_HOOK(tolvane::DeletionReceipt, sessionDeletionServiceReceipt)
