/*
 * Decodes the list of workers under a parent session and the answer to a type change, and encodes
 * the request for that change. Decoding a list does not compare its parent with the session asked
 * about; a caller does that afterwards through isFor.
 */
#include "TolvaneKit/models/organizer/SessionWorkers.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/SessionKeys.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

SessionWorker SessionWorker::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionWorker w;
    w.machine = r.required<QString>(u"machine");
    w.cli = r.required<QString>(u"cli");
    w.id = r.required<QString>(u"id");
    // Tested first so that a missing type reports "missing" rather than decode's list of texts,
    // and so that the member default of worker never stands in for it.
    if (!r.has(u"type")) json::fail(r.pathOf(u"type"), QStringLiteral("missing"));
    w.type = SessionTypes::decode(r.raw(u"type"), r.pathOf(u"type"));
    w.parent = r.optional<ParentSessionReference>(u"parent");
    SessionKeys::checkKeyPart(w.machine, r.pathOf(u"machine"));
    SessionKeys::checkKeyPart(w.cli, r.pathOf(u"cli"));
    return w;
}

QJsonObject SessionWorker::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    w.set(QStringLiteral("id"), id);
    w.set(QStringLiteral("type"), SessionTypes::toString(type));
    w.setOptional(QStringLiteral("parent"), parent);
    return w.toObject();
}

QString SessionWorker::identity() const
{
    return SessionKeys::identityKey(machine, cli, id);
}

size_t qHash(const SessionWorker& w, size_t seed)
{
    // Covers the same five members as the defaulted ==, so equal workers hash alike.
    return ValueHash::combine(seed, w.machine, w.cli, w.id, w.type, w.parent);
}

SessionWorkersResponse SessionWorkersResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionWorkersResponse a;
    // An answer with ok false must still carry parent and workers; ok is stored, not acted on.
    a.ok = r.required<bool>(u"ok");
    a.parent = r.required<ParentSessionReference>(u"parent");
    a.workers = r.required<QList<SessionWorker>>(u"workers");
    a.error = r.optional<QString>(u"error");
    return a;
}

QString SessionWorkersResponse::parentMismatchMessage()
{
    return QStringLiteral("The worker list did not match its requested parent.");
}

bool SessionWorkersResponse::isFor(const QString& machine, const QString& cli, const QString& id) const
{
    // Compares whole keys, so all three parts must match: asking for "a", "b", "c" looks for
    // "a|b|c".
    return parent.sessionKey() == SessionKeys::identityKey(machine, cli, id);
}

QJsonObject ChangeSessionTypeRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("machine"), machine},
                       {QStringLiteral("cli"), cli},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("type"), SessionTypes::toString(type)}};
}

// Writes from its own member list, which must match that of toJson. A QJsonObject would sort the
// keys to cli, id, machine, type.
QByteArray ChangeSessionTypeRequest::toBytes() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    w.set(QStringLiteral("id"), id);
    w.set(QStringLiteral("type"), SessionTypes::toString(type));
    return w.toOrderedBytes();
}

ChangeSessionTypeResponse ChangeSessionTypeResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return ChangeSessionTypeResponse{r.required<bool>(u"ok"), r.optional<QString>(u"error")};
}

QString ChangeSessionTypeResponse::fallbackFailureMessage()
{
    return QStringLiteral("The session type was not changed.");
}

QString ChangeSessionTypeResponse::failureMessage() const
{
    // Only an absent error brings in the fallback; an empty text is returned as it is, and ok is
    // not consulted.
    return error.value_or(fallbackFailureMessage());
}

} // namespace tolvane
