/*
 * Builds the JSON that carries a sign-in callback address, posts it through the API client and
 * decodes the receipt. The post and its error handling belong to the client; the code here fixes
 * the member names and reads the answer.
 */
#include "TolvaneKit/networking/signin/ProviderCallbackDelivery.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/Endpoint.h"

namespace tolvane {

SessionCallbackReceipt SessionCallbackReceipt::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionCallbackReceipt receipt;
    // Only presence and type are required. A receipt with "ok" false decodes normally, and deliver
    // does not check the flag, so the caller has to read it.
    receipt.ok = r.required<bool>(u"ok");
    receipt.message = r.optional<QString>(u"message");
    return receipt;
}

namespace ProviderCallbackDelivery {

QByteArray body(const SessionConversationTarget& target, const QString& callbackURL)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), target.machine);
    w.set(QStringLiteral("cli"), target.cli);
    w.set(QStringLiteral("id"), target.id);
    w.set(QStringLiteral("callbackUrl"), callbackURL);
    return w.toOrderedBytes();
}

QCoro::Task<SessionCallbackReceipt> deliver(APIClient client, SessionConversationTarget target, QString callbackURL,
                                            CancellationToken token)
{
    auto post = client.post<SessionCallbackReceipt>(Endpoint::sessionAuthCallback(), body(target, callbackURL), token);
    const SessionCallbackReceipt receipt = co_await std::move(post);
    co_return receipt;
}

} // namespace ProviderCallbackDelivery

} // namespace tolvane
