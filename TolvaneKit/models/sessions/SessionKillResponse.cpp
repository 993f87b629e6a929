/*
 * Decodes and encodes the answer to a kill and compares it with the request that caused it.
 * Decoding is lenient about what is left out, so it is confirms that insists on the echoed
 * members.
 */
#include "TolvaneKit/models/sessions/SessionKillResponse.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/SessionKillRequest.h"

namespace tolvane {

SessionKillResponse SessionKillResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionKillResponse k;
    // The one member that must be there, so a refusal holding little more than an error text still
    // decodes.
    k.ok = r.required<bool>(u"ok");
    k.machine = SessionKeys::optionalMachine(r, u"machine");
    k.cli = SessionKeys::optionalCli(r, u"cli");
    k.id = r.optional<QString>(u"id");
    k.name = r.optional<QString>(u"name");
    k.preservedHistory = r.optional<bool>(u"preservedHistory");
    k.error = r.optional<QString>(u"error");
    k.code = r.optional<QString>(u"code");
    return k;
}

QJsonObject SessionKillResponse::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), QJsonValue(ok));
    w.setOptional(QStringLiteral("machine"), machine);
    w.setOptional(QStringLiteral("cli"), cli);
    w.setOptional(QStringLiteral("id"), id);
    w.setOptional(QStringLiteral("name"), name);
    w.setOptional(QStringLiteral("preservedHistory"), preservedHistory);
    w.setOptional(QStringLiteral("error"), error);
    w.setOptional(QStringLiteral("code"), code);
    return w.toObject();
}

bool SessionKillResponse::confirms(const SessionKillRequest& request) const
{
    // An empty optional never equals a plain value, so an answer without "machine" or without
    // "preservedHistory" confirms nothing.
    return machine == request.machine && cli == request.cli && id == request.id && preservedHistory == true;
}

} // namespace tolvane
