/*
 * Decodes and encodes a small reply whose members are all optional, and turns it into the text
 * shown after stopping a turn.
 */
#include "TolvaneKit/models/sessionactions/OkResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

OkResponse OkResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    OkResponse o;
    o.ok = r.optional<bool>(u"ok");
    o.error = r.optional<QString>(u"error");
    o.message = r.optional<QString>(u"message");
    o.stopped = r.optional<bool>(u"stopped");
    return o;
}

QJsonObject OkResponse::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("ok"), ok);
    w.setOptional(QStringLiteral("error"), error);
    w.setOptional(QStringLiteral("message"), message);
    w.setOptional(QStringLiteral("stopped"), stopped);
    return w.toObject();
}

std::optional<QString> OkResponse::stopFailure() const
{
    // An absent `ok` does not equal true, so a reply such as {} counts as a failure.
    if (ok == true) return std::nullopt;
    // Presence decides, not content: an empty `error` is returned as it is and hides `message`.
    if (error) return *error;
    if (message) return *message;
    return QStringLiteral("The session did not stop.");
}

std::optional<QString> OkResponse::stopNotice() const
{
    // An absent `stopped` does not equal false and still gives the notice. With `ok` true and
    // `stopped` false, neither this nor `stopFailure` gives a text.
    if (ok != true || stopped == false) return std::nullopt;
    return QStringLiteral("Stopped");
}

} // namespace tolvane
