/*
 * Posts the start of a new CLI runtime under a session id picked on the client, then builds the
 * session record locally from the request, without a second read from the server. Control runs
 * from `start`, which turns away what can be refused without a request, to `send`, which holds the
 * client and request by value across the wait and compares the receipt with the request. Because
 * the id is known before the post, the receipt can be tied to exactly this start.
 */
#include "TolvaneKit/networking/sessionlifecycle/RuntimeLaunchService.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/machines/MachineConnectionCopy.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/core/JsonDecoderHook.h"

#include <QtCore/QDateTime>
#include <QtCore/QUuid>

namespace tolvane {

namespace {

/// The server's receipt of a runtime start; "ok" is required.
struct Receipt {
    bool ok = false;
    std::optional<MachineID> machine;
    std::optional<CLIKind> cli;
    std::optional<QString> id;
    std::optional<QString> error;
    std::optional<QString> warning;

    // Only "ok" must be present. An absent machine, cli or id stays empty here and fails the
    // confirmation in `send` instead of the decoding.
    static Receipt fromJson(const QJsonValue& value, const QString& path)
    {
        const json::ObjectReader r(value, path);
        Receipt receipt;
        receipt.ok = r.required<bool>(u"ok");
        receipt.machine = r.optional<MachineID>(u"machine");
        receipt.cli = r.optional<CLIKind>(u"cli");
        receipt.id = r.optional<QString>(u"id");
        receipt.error = r.optional<QString>(u"error");
        receipt.warning = r.optional<QString>(u"warning");
        return receipt;
    }
};

QCoro::Task<RuntimeLaunchService::Result> send(APIClient client, RuntimeLaunchRequest request, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::homeTrigger(); // read by the client after the request
    QCoro::Task<Receipt> post = client.post<Receipt>(endpoint, request.toJsonBytes(), token);
    const Receipt receipt = co_await std::move(post);
    // Machine and cli are tested for presence before they are dereferenced, while an empty
    // optional id simply compares unequal. A receipt with "ok" true but no id therefore still
    // throws, with its own "error" text if it has one.
    const bool confirmed = receipt.ok && receipt.machine && receipt.machine->rawValue == request.machine.rawValue &&
                           receipt.cli && receipt.cli->rawValue == request.cli.rawValue && receipt.id == request.id;
    if (!confirmed) throw APIError::transport(receipt.error.value_or(RuntimeLaunchService::unconfirmedRefusal()));

    MergedSession session;
    // Raw CLI key, hyphen, id: key "opencode" with id "ab12" would give "opencode-ab12".
    session.tmuxName = request.cli.rawValue + QLatin1Char('-') + request.id;
    session.cli = request.cli;
    session.sessionID = request.id;
    session.title = QStringLiteral("New ") + request.cli.displayName() + QStringLiteral(" session");
    session.attached = false;
    // Taken from the local clock in whole seconds, since the receipt carries no time.
    session.created = QDateTime::currentSecsSinceEpoch();
    session.machine = request.machine.homeMachine();
    session.local = false;
    co_return RuntimeLaunchService::Result{std::move(session), receipt.warning};
}

} // namespace

QByteArray RuntimeLaunchRequest::toJsonBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine.toJson());
    w.set(QStringLiteral("action"), QStringLiteral("new"));
    w.set(QStringLiteral("cli"), cli.toJson());
    w.set(QStringLiteral("id"), id);
    w.setOptional(QStringLiteral("dir"), dir);
    w.setOptional(QStringLiteral("model"), model);
    w.setOptional(QStringLiteral("effort"), effort);
    return w.toOrderedBytes();
}

QString RuntimeLaunchService::providerRefusal()
{
    return QStringLiteral("Use this provider's conversation creator.");
}

QString RuntimeLaunchService::unconfirmedRefusal()
{
    return QStringLiteral("The owner did not confirm the exact new session. Refresh its session list before trying again.");
}

QString RuntimeLaunchService::newSessionID()
{
    // `send` compares ids case-sensitively, so the server must echo exactly the spelling made
    // here.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

QCoro::Task<RuntimeLaunchService::Result> RuntimeLaunchService::start(CLIKind cli, MachineID location,
                                                                      std::optional<QString> dir,
                                                                      std::optional<QString> model,
                                                                      std::optional<QString> effort,
                                                                      CancellationToken token) const
{
    // Everything read of `this` is read before the first suspension.
    APIClient client = m_client;
    // The checks down to the provider refusal read `location` and `cli`, so they must stay above
    // the moves into the request. Since this is a coroutine, what they throw reaches the caller
    // when the task is awaited.
    MachineConnectionCopy::ensureConnected(location, MachineRegistrySnapshot::row(location));
    if (cli.rawValue == QLatin1String("openrouter") ||
        (cli.rawValue == QLatin1String("opencode") && location.isServer()))
        throw APIError::transport(providerRefusal());
    RuntimeLaunchRequest request{std::move(location), std::move(cli), newSessionID(), std::move(dir),
                                 std::move(model), std::move(effort)};
    QCoro::Task<Result> sent = send(std::move(client), std::move(request), std::move(token));
    co_return co_await std::move(sent);
}

} // namespace tolvane

// The fuzz driver feeds this decoder too.
TOLVANE_JSON_DECODER_HOOK(tolvane::Receipt, runtimeLaunchServiceReceipt)
