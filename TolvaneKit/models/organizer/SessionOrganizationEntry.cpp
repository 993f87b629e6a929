/*
 * Reads and writes the organisation record of one session as JSON, and derives from it the session
 * key that joins records to session rows. Reading goes through one object reader that knows the
 * path, so a failure names the member at fault. Writing leaves absent members out, and the hash
 * covers the same fields as the defaulted equality.
 */
#include "TolvaneKit/models/organizer/SessionOrganizationEntry.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/SessionKeys.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

SessionOrganizationEntry SessionOrganizationEntry::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionOrganizationEntry e;
    e.machine = r.optional<QString>(u"machine");
    e.cli = r.required<QString>(u"cli");
    e.id = r.required<QString>(u"id");
    // Machine and cli are checked because they come first in the "|" joined key. The id is not:
    // when the first two parts hold no bar, whatever follows the second bar is the id, bars
    // included.
    if (e.machine) SessionKeys::checkKeyPart(*e.machine, r.pathOf(u"machine"));
    SessionKeys::checkKeyPart(e.cli, r.pathOf(u"cli"));
    // The kind is taken raw and given to its own decoder, so its absence is tested here and
    // reported as missing, not as a wrong value.
    if (!r.has(u"kind")) json::fail(r.pathOf(u"kind"), QStringLiteral("missing"));
    e.kind = SessionOrganizationKinds::decode(r.raw(u"kind"), r.pathOf(u"kind"));
    e.pinned = r.optional<bool>(u"pinned");
    e.pinnedAt = r.optional<QString>(u"pinnedAt");
    e.pinOrder = r.optional<qint64>(u"pinOrder");
    e.archivedAt = r.optional<QString>(u"archivedAt");
    e.updatedAt = r.optional<QString>(u"updatedAt");
    e.classificationSource = r.optional<QString>(u"classificationSource");
    e.archivedSnapshot = r.optional<ArchivedSessionSnapshot>(u"archivedSnapshot");
    e.missionId = r.optional<QString>(u"missionId");
    e.parent = r.optional<ParentSessionReference>(u"parent");
    e.role = r.optional<QString>(u"role");
    e.status = r.optional<QString>(u"status");
    return e;
}

QJsonObject SessionOrganizationEntry::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    w.set(QStringLiteral("id"), id);
    w.set(QStringLiteral("kind"), SessionOrganizationKinds::toString(kind));
    w.setOptional(QStringLiteral("pinned"), pinned);
    w.setOptional(QStringLiteral("pinnedAt"), pinnedAt);
    w.setOptional(QStringLiteral("pinOrder"), pinOrder);
    w.setOptional(QStringLiteral("archivedAt"), archivedAt);
    w.setOptional(QStringLiteral("updatedAt"), updatedAt);
    w.setOptional(QStringLiteral("classificationSource"), classificationSource);
    w.setOptional(QStringLiteral("archivedSnapshot"), archivedSnapshot);
    w.setOptional(QStringLiteral("missionId"), missionId);
    w.setOptional(QStringLiteral("parent"), parent);
    w.setOptional(QStringLiteral("role"), role);
    w.setOptional(QStringLiteral("status"), status);
    return w.toObject();
}

QString SessionOrganizationEntry::orgKey() const
{
    // A record without a machine and one that names the home server get the same key, although
    // `==` tells them apart.
    return SessionKeys::identityKey(machine.value_or(QString(SessionKeys::serverMachine)), cli, id);
}

bool SessionOrganizationEntry::isPinned() const
{
    return pinned.value_or(false);
}

bool SessionOrganizationEntry::isArchived() const
{
    return archivedAt && !archivedAt->isEmpty();
}

size_t qHash(const SessionOrganizationEntry& e, size_t seed)
{
    // The first result seeds the second call, so all fifteen fields count. A field left out of
    // equality must be left out here as well, or equal entries would hash differently.
    seed = ValueHash::combine(seed, e.machine, e.cli, e.id, e.kind, e.pinned, e.pinnedAt, e.pinOrder, e.archivedAt,
                              e.updatedAt, e.classificationSource);
    return ValueHash::combine(seed, e.archivedSnapshot, e.missionId, e.parent, e.role, e.status);
}

} // namespace tolvane
