/*
 * Reads and writes the tag data of sessions: the full index, the answer to a single change and the
 * body that asks for one. Reading runs from the outside in: an index hands its entries, and an
 * entry its tags, to the reader of the nested type, so a failure deep inside stops the whole read.
 * Worker counts are the exception and are dropped on their own. The role checks on an entry work
 * purely from its tag list.
 */
#include "TolvaneKit/models/organizer/SessionTags.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/SessionKeys.h"

namespace tolvane {

namespace {
// Gives none both for a missing member and for one of the wrong kind, so callers can fall back
// without a failure.
std::optional<qint64> optionalWholeNumber(const json::ObjectReader& r, QStringView key)
{
    return r.tolerant<std::optional<qint64>>(key, std::nullopt);
}
} // namespace

SessionTag SessionTag::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionTag t;
    t.name = r.required<QString>(u"name");
    t.system = r.value<bool>(u"system", false);
    t.color = r.value<QString>(u"color", QStringLiteral("slate"));
    return t;
}

QJsonObject SessionTag::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("system"), system},
                       {QStringLiteral("color"), color}};
}

SessionTagWorkers SessionTagWorkers::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    const std::optional<qint64> total = optionalWholeNumber(r, u"total");
    // Total has no fallback: 0 would claim that the session has no workers. The dereference after
    // this test relies on json::fail not returning.
    if (!total)
        json::fail(r.pathOf(u"total"),
                   QStringLiteral("Worker counts need a total; the counts are dropped, not read as 0."));
    SessionTagWorkers w;
    w.total = *total;
    // Presence decides, not size: {"total":4,"working":0,"live":3} gives working 0, while the same
    // object without "working" gives 3. A "working" of the wrong kind also falls through to
    // "live".
    if (const auto working = optionalWholeNumber(r, u"working")) w.working = *working;
    else w.working = optionalWholeNumber(r, u"live").value_or(0);
    w.finished = optionalWholeNumber(r, u"finished").value_or(0);
    return w;
}

QJsonObject SessionTagWorkers::toJson() const
{
    return QJsonObject{{QStringLiteral("total"), total}, {QStringLiteral("finished"), finished},
                       {QStringLiteral("working"), working}};
}

SessionTagEntry SessionTagEntry::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionTagEntry e;
    // Machine has no default here, unlike in SessionTagIdentity::fromJson, so an entry without it
    // fails.
    e.machine = r.required<QString>(u"machine");
    e.cli = r.required<QString>(u"cli");
    e.id = r.required<QString>(u"id");
    SessionKeys::checkKeyPart(e.machine, r.pathOf(u"machine"));
    SessionKeys::checkKeyPart(e.cli, r.pathOf(u"cli"));
    e.tags = r.required<QList<SessionTag>>(u"tags");
    e.parent = r.optional<SessionTagIdentity>(u"parent");
    // The nested read throws JsonError on unusable counts; catching it here keeps the rest of the
    // entry, and with it the index, readable. A bad parent or tag is not caught and fails the
    // entry.
    if (r.has(u"workers")) {
        try {
            e.workers = SessionTagWorkers::fromJson(r.raw(u"workers"), r.pathOf(u"workers"));
        } catch (const JsonError&) {
            e.workers.reset(); // dropped, never read as zeros
        }
    }
    e.status = r.optional<QString>(u"status");
    return e;
}

QJsonObject SessionTagEntry::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    w.set(QStringLiteral("id"), id);
    w.set(QStringLiteral("tags"), json::ObjectWriter::encode(tags));
    w.setOptional(QStringLiteral("parent"), parent);
    w.setOptional(QStringLiteral("workers"), workers);
    w.setOptional(QStringLiteral("status"), status);
    return w.toObject();
}

// Needs both the system flag and the exact name, so a user tag that happens to be called
// "orchestrator" does not give the role.
bool SessionTagEntry::isOrchestrator() const
{
    for (const SessionTag& tag : tags)
        if (tag.system && tag.name == QLatin1String("orchestrator")) return true;
    return false;
}

// The flag test is reversed for "master": only a user tag counts, and a system tag of that name is
// ignored.
bool SessionTagEntry::isMaster() const
{
    if (isOrchestrator()) return true;
    for (const SessionTag& tag : tags)
        if (!tag.system && tag.name == QLatin1String("master")) return true;
    return false;
}

// Ignores the system flag, unlike the two checks above. Nothing makes the roles exclusive: an
// entry with a user tag "master" and a system tag "worker" is both master and agent.
bool SessionTagEntry::isAgent() const
{
    for (const SessionTag& tag : tags)
        if (tag.name == QLatin1String("worker") || tag.name == QLatin1String("agent")) return true;
    return false;
}

SessionTagLimits SessionTagLimits::fallback()
{
    return SessionTagLimits{5,
                            {QStringLiteral("orchestrator"), QStringLiteral("worker"), QStringLiteral("automation")},
                            {QStringLiteral("blue"), QStringLiteral("green"), QStringLiteral("amber"),
                             QStringLiteral("rose"), QStringLiteral("violet"), QStringLiteral("teal"),
                             QStringLiteral("orange"), QStringLiteral("slate")}};
}

SessionTagLimits SessionTagLimits::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionTagLimits l;
    l.maxUserTags = r.required<qint64>(u"maxUserTags");
    l.system = r.required<QStringList>(u"system");
    l.palette = r.required<QStringList>(u"palette");
    return l;
}

QJsonObject SessionTagLimits::toJson() const
{
    return QJsonObject{{QStringLiteral("maxUserTags"), maxUserTags},
                       {QStringLiteral("system"), QJsonArray::fromStringList(system)},
                       {QStringLiteral("palette"), QJsonArray::fromStringList(palette)}};
}

SessionTagIndex SessionTagIndex::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionTagIndex index;
    // ok is only stored: an answer with ok false still needs a readable tag list.
    index.ok = r.required<bool>(u"ok");
    index.tags = r.required<QList<SessionTagEntry>>(u"tags");
    // Stays none when absent; fallback() is not substituted here, so a caller can tell unsent
    // limits from sent ones.
    index.limits = r.optional<SessionTagLimits>(u"limits");
    return index;
}

QJsonObject SessionTagIndex::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), ok);
    w.set(QStringLiteral("tags"), json::ObjectWriter::encode(tags));
    w.setOptional(QStringLiteral("limits"), limits);
    return w.toObject();
}

SessionTagUpdate::Session SessionTagUpdate::Session::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    Session s;
    s.machine = r.required<QString>(u"machine");
    s.cli = r.required<QString>(u"cli");
    s.id = r.required<QString>(u"id");
    SessionKeys::checkKeyPart(s.machine, r.pathOf(u"machine"));
    SessionKeys::checkKeyPart(s.cli, r.pathOf(u"cli"));
    s.tags = r.required<QList<SessionTag>>(u"tags");
    return s;
}

QJsonObject SessionTagUpdate::Session::toJson() const
{
    return QJsonObject{{QStringLiteral("machine"), machine},
                       {QStringLiteral("cli"), cli},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("tags"), json::ObjectWriter::encode(tags)}};
}

QString SessionTagUpdate::Session::rowKey() const
{
    return SessionKeys::identityKey(machine, cli, id);
}

SessionTagUpdate SessionTagUpdate::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return SessionTagUpdate{r.required<bool>(u"ok"), r.required<Session>(u"session")};
}

QJsonObject SessionTagUpdate::toJson() const
{
    return QJsonObject{{QStringLiteral("ok"), ok}, {QStringLiteral("session"), session.toJson()}};
}

QJsonObject SessionTagChangeRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("action"), action == Action::add ? QStringLiteral("add") : QStringLiteral("remove")},
                       {QStringLiteral("machine"), session.machine},
                       {QStringLiteral("cli"), session.cli},
                       {QStringLiteral("id"), session.id},
                       {QStringLiteral("tag"), tag}};
}

// Repeats the member list of toJson, so a member added to one belongs in the other too.
// QJsonObject keeps its keys sorted, so bytes taken from toJson would list action, cli, id,
// machine, tag instead of the order set here.
QByteArray SessionTagChangeRequest::toBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("action"), action == Action::add ? QStringLiteral("add") : QStringLiteral("remove"));
    w.set(QStringLiteral("machine"), session.machine);
    w.set(QStringLiteral("cli"), session.cli);
    w.set(QStringLiteral("id"), session.id);
    w.set(QStringLiteral("tag"), tag);
    return w.toOrderedBytes();
}

} // namespace tolvane
