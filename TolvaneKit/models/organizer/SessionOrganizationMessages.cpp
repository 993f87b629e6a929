/*
 * Builds the request bodies for organisation actions and pinned-order saves, and decodes the
 * answers. Each request has one writer function that feeds both its JSON object and its ordered
 * bytes, so the two forms hold the same members. Answers are read strictly, but `ok` is only
 * stored: an answer with `ok` false still decodes. The pinned order is taken from the entries'
 * positions in the array.
 */
#include "TolvaneKit/models/organizer/SessionOrganizationMessages.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/SessionKeys.h"

#include <QtCore/QJsonArray>
#include <QtCore/QSet>

namespace tolvane {

namespace {

json::ObjectWriter actionWriter(const SessionOrganizationActionRequest& r)
{
    // The order of the `set` calls is the member order of the bytes, so moving a line here changes
    // what `toBytes` sends.
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("machine"), r.machine);
    w.set(QStringLiteral("cli"), r.cli);
    w.set(QStringLiteral("id"), r.id);
    w.set(QStringLiteral("action"), SessionOrganizationActions::toString(r.action));
    // The optional kind is an enum and must become its wire text first, hence the test by hand
    // where the other optional members use `setOptional`.
    if (r.kind) w.set(QStringLiteral("kind"), SessionOrganizationKinds::toString(*r.kind));
    w.setOptional(QStringLiteral("reviewed"), r.reviewed);
    return w;
}

json::ObjectWriter reorderWriter(const SessionOrganizationReorderPinsRequest& r)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("action"), SessionOrganizationReorderPinsRequest::action());
    QJsonArray order;
    // Array position alone carries the pinned order; no rank is written beside an identity.
    for (const SessionTagIdentity& identity : r.order) order.append(identity.toJson());
    w.set(QStringLiteral("order"), order);
    return w;
}

} // namespace

SessionOrganizationActionRequest SessionOrganizationActionRequest::fromJson(const QJsonValue& value,
                                                                            const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionOrganizationActionRequest q;
    q.machine = r.optional<QString>(u"machine");
    q.cli = r.required<QString>(u"cli");
    q.id = r.required<QString>(u"id");
    if (!r.has(u"action")) json::fail(r.pathOf(u"action"), QStringLiteral("missing"));
    q.action = SessionOrganizationActions::decode(r.raw(u"action"), r.pathOf(u"action"));
    // Unlike the action, the kind may be missing, but one that is present must decode or the whole
    // request fails.
    if (r.has(u"kind")) q.kind = SessionOrganizationKinds::decode(r.raw(u"kind"), r.pathOf(u"kind"));
    q.reviewed = r.optional<bool>(u"reviewed");
    return q;
}

QJsonObject SessionOrganizationActionRequest::toJson() const
{
    return actionWriter(*this).toObject();
}

QByteArray SessionOrganizationActionRequest::toBytes() const
{
    // QJsonObject keeps its members sorted by key, so the field order has to come from the writer
    // and not from `toJson()`.
    return actionWriter(*this).toOrderedBytes();
}

QJsonObject SessionOrganizationReorderPinsRequest::toJson() const
{
    return reorderWriter(*this).toObject();
}

QByteArray SessionOrganizationReorderPinsRequest::toBytes() const
{
    return reorderWriter(*this).toOrderedBytes();
}

SessionOrganizationResponse SessionOrganizationResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionOrganizationResponse a;
    a.ok = r.required<bool>(u"ok");
    // The list stays optional so that an answer without "entries" can be told from one with an
    // empty list.
    a.entries = r.optional<QList<SessionOrganizationEntry>>(u"entries");
    a.policy = r.optional<SessionOrganizationPolicy>(u"policy");
    a.error = r.optional<QString>(u"error");
    return a;
}

QJsonObject SessionOrganizationResponse::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), ok);
    w.setOptional(QStringLiteral("entries"), entries);
    w.setOptional(QStringLiteral("policy"), policy);
    w.setOptional(QStringLiteral("error"), error);
    return w.toObject();
}

QStringList SessionOrganizationResponse::pinnedOrder() const
{
    // Here that difference is lost: no "entries" member and no pinned entry both give an empty
    // list.
    return entries ? SessionOrganizationEntries::pinnedOrder(*entries) : QStringList{};
}

SessionOrganizationActionResponse SessionOrganizationActionResponse::fromJson(const QJsonValue& value,
                                                                              const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionOrganizationActionResponse a;
    a.ok = r.required<bool>(u"ok");
    a.entry = r.optional<SessionOrganizationEntry>(u"entry");
    a.error = r.optional<QString>(u"error");
    return a;
}

QJsonObject SessionOrganizationActionResponse::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), ok);
    w.setOptional(QStringLiteral("entry"), entry);
    w.setOptional(QStringLiteral("error"), error);
    return w.toObject();
}

QStringList SessionOrganizationEntries::pinnedOrder(const QList<SessionOrganizationEntry>& entries)
{
    QStringList order;
    QSet<QString> seen;
    for (const SessionOrganizationEntry& entry : entries) {
        // Unpinned entries are skipped before the duplicate test, so they do not use up their key.
        // Pinned A, unpinned B, pinned A, pinned B gives A, B.
        if (!entry.isPinned()) continue;
        const QString key = entry.orgKey();
        if (seen.contains(key)) continue;
        seen.insert(key);
        order.append(key);
    }
    return order;
}

} // namespace tolvane
