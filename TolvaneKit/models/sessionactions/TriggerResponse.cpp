/*
 * Decodes the trigger reply and decides whether it counts as success. Reading demands no key, so a
 * missing one reaches the acceptance rule as an empty optional, which is unequal to any value and
 * therefore refuses wherever a value is needed. accept is the throwing form of refusal, so both
 * apply the same rule.
 */
#include "TolvaneKit/models/sessionactions/TriggerResponse.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/APIError.h"

namespace tolvane {

TriggerResponse TriggerResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    TriggerResponse t;
    t.ok = r.optional<bool>(u"ok");
    t.error = r.optional<QString>(u"error");
    t.message = r.optional<QString>(u"message");
    t.machine = r.optional<QString>(u"machine");
    t.cli = r.optional<QString>(u"cli");
    t.id = r.optional<QString>(u"id");
    t.liveRuntime = r.optional<bool>(u"liveRuntime");
    return t;
}

QJsonObject TriggerResponse::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("ok"), ok);
    w.setOptional(QStringLiteral("error"), error);
    w.setOptional(QStringLiteral("message"), message);
    w.setOptional(QStringLiteral("machine"), machine);
    w.setOptional(QStringLiteral("cli"), cli);
    w.setOptional(QStringLiteral("id"), id);
    w.setOptional(QStringLiteral("liveRuntime"), liveRuntime);
    return w.toObject();
}

namespace TriggerAcceptance {

QString resumeRefusal(const QString& id)
{
    return QStringLiteral("Resume refused: owner did not confirm fresh live runtime for session ") + id +
           QLatin1Char('.');
}

std::optional<QString> refusal(const TriggerRequest& request, const TriggerResponse& response)
{
    if (response.ok != true) {
        // Presence decides, not content: an empty `error` is returned as it is and `message` is
        // not consulted.
        if (response.error) return *response.error;
        if (response.message) return *response.message;
        return QStringLiteral("trigger refused");
    }
    // Starting, adopting and resuming without an id need only `ok`, as there is no requested id to
    // confirm.
    if (request.action != TriggerRequest::Action::resume || !request.id) return std::nullopt;
    // The echoes are compared exactly: for a request with id "a1", an echo of "A1" or no echo
    // gives the refusal text.
    const bool confirmed = response.liveRuntime == true && response.id == *request.id &&
                           response.machine == request.machine.rawValue && response.cli == request.cli.rawValue;
    if (confirmed) return std::nullopt;
    return resumeRefusal(*request.id);
}

TriggerResponse accept(const TriggerRequest& request, TriggerResponse response)
{
    if (const std::optional<QString> refused = refusal(request, response)) throw APIError::transport(*refused);
    return response;
}

} // namespace TriggerAcceptance
} // namespace tolvane
