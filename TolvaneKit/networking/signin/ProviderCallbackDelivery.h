#pragma once
// Hands a provider sign-in callback address to the CLI that waits for it:
// one POST to "/api/home/auth/callback" with {"machine", "cli", "id",
// "callbackUrl"}. The address is a secret: it goes into the body only, never
// into a log line or an error text.

#include "TolvaneKit/models/chat/SessionConversationTarget.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

/// The answer of a callback delivery: "ok" is required, "message" optional.
struct SessionCallbackReceipt {
    bool ok = false;
    std::optional<QString> message;

    static SessionCallbackReceipt fromJson(const QJsonValue& value, const QString& path = {});
    bool operator==(const SessionCallbackReceipt&) const = default;
};

namespace ProviderCallbackDelivery {

/// The request body, members in the order machine, cli, id, callbackUrl.
QByteArray body(const SessionConversationTarget& target, const QString& callbackURL);

/// Posts the address and returns the decoded receipt. Throws `APIError` for
/// every failure (transport, status, signed out, an answer without "ok").
QCoro::Task<SessionCallbackReceipt> deliver(APIClient client, SessionConversationTarget target, QString callbackURL,
                                            CancellationToken token = CancellationToken::none());

} // namespace ProviderCallbackDelivery

} // namespace tolvane
