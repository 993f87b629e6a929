/*
 * Converts the report of a session's recent output between JSON and a record. One reader serves
 * the members in turn, and the source word is left to SessionTailSources in both directions.
 */
#include "TolvaneKit/models/sessions/SessionTailResponse.h"

#include "TolvaneKit/core/Json.h"

namespace tolvane {

SessionTailResponse SessionTailResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionTailResponse t;
    t.ok = r.required<bool>(u"ok");
    t.machine = SessionKeys::requiredMachine(r, u"machine");
    t.cli = SessionKeys::requiredCli(r, u"cli");
    t.id = r.required<QString>(u"id");
    // Fetched as a raw value because decode does its own text check and reports an unknown word
    // under the path given here.
    t.source = SessionTailSources::decode(r.required<QJsonValue>(u"source"), r.pathOf(u"source"));
    // Stays empty when the server gives no idle time, which keeps that case apart from an idle
    // time of 0.
    t.idleSec = r.optional<qint64>(u"idleSec");
    t.tail = r.required<QString>(u"tail");
    t.observedAt = r.required<QString>(u"observedAt");
    return t;
}

QJsonObject SessionTailResponse::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), QJsonValue(ok));
    w.set(QStringLiteral("machine"), machine.toJson());
    w.set(QStringLiteral("cli"), cli.toJson());
    w.set(QStringLiteral("id"), id);
    w.set(QStringLiteral("source"), SessionTailSources::toString(source));
    w.setOptional(QStringLiteral("idleSec"), idleSec);
    w.set(QStringLiteral("tail"), tail);
    w.set(QStringLiteral("observedAt"), observedAt);
    return w.toObject();
}

} // namespace tolvane
