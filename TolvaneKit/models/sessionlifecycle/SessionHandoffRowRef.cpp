/*
 * Decodes and encodes one end of a past hand-off and hashes it. The machine and CLI stay the texts
 * they arrived as, so an unknown value survives a round trip; typed forms are made on request by
 * the accessors, with the label going through machineLocation.
 */
#include "TolvaneKit/models/sessionlifecycle/SessionHandoffRowRef.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

SessionHandoffRowRef SessionHandoffRowRef::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionHandoffRowRef ref;
    // No default is put in here, so toJson leaves an absent machine out instead of writing a
    // server key.
    ref.machine = r.optional<QString>(u"machine");
    ref.cli = r.required<QString>(u"cli");
    ref.id = r.required<QString>(u"id");
    ref.title = r.required<QString>(u"title");
    ref.at = r.optional<QString>(u"at");
    ref.note = r.optional<QString>(u"note");
    return ref;
}

QJsonObject SessionHandoffRowRef::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    w.set(QStringLiteral("id"), id);
    w.set(QStringLiteral("title"), title);
    w.setOptional(QStringLiteral("at"), at);
    w.setOptional(QStringLiteral("note"), note);
    return w.toObject();
}

MachineID SessionHandoffRowRef::machineLocation() const
{
    return machine ? MachineID(*machine) : MachineID::server();
}

QString SessionHandoffRowRef::machineLabel() const
{
    return machineLocation().displayName();
}

CLIKind SessionHandoffRowRef::cliKind() const
{
    return CLIKind(cli);
}

size_t qHash(const SessionHandoffRowRef& r, size_t seed)
{
    // Takes the six fields that operator== compares, so equal references hash alike.
    return ValueHash::combine(seed, r.machine, r.cli, r.id, r.title, r.at, r.note);
}

} // namespace tolvane
