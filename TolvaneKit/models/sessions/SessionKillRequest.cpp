/*
 * Makes a kill request from an access target or from JSON and writes it out as an object or as
 * body bytes. Both outputs start from the same writer, so they carry the same three members.
 */
#include "TolvaneKit/models/sessions/SessionKillRequest.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"

namespace tolvane {

namespace {
// The order of these calls sets the order of the body bytes. A QJsonObject sorts its keys, so
// toObject cannot keep it.
json::ObjectWriter writer(const SessionKillRequest& r)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), r.machine.toJson());
    w.set(QStringLiteral("cli"), r.cli.toJson());
    w.set(QStringLiteral("id"), r.id);
    return w;
}
} // namespace

SessionKillRequest SessionKillRequest::fromTarget(const SessionAccessTarget& target)
{
    return SessionKillRequest{target.machine, target.cli, target.sessionID};
}

SessionKillRequest SessionKillRequest::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionKillRequest k;
    k.machine = SessionKeys::requiredMachine(r, u"machine");
    k.cli = SessionKeys::requiredCli(r, u"cli");
    k.id = r.required<QString>(u"id");
    return k;
}

QJsonObject SessionKillRequest::toJson() const
{
    return writer(*this).toObject();
}

QByteArray SessionKillRequest::toBody() const
{
    return writer(*this).toOrderedBytes();
}

} // namespace tolvane
