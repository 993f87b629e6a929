/*
 * Builds a session target from a search row or from JSON, writes it back to JSON, and derives the
 * key that identifies its session.
 */
#include "TolvaneKit/models/sessions/SessionAccessTarget.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

SessionAccessTarget SessionAccessTarget::fromRow(const FleetSearchSession& row)
{
    // The display title is taken once, here; a later change to the row does not reach the target.
    return SessionAccessTarget{row.machine, row.cli, row.sessionID, row.displayTitle()};
}

SessionAccessTarget SessionAccessTarget::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionAccessTarget t;
    t.machine = SessionKeys::requiredMachine(r, u"machine");
    t.cli = SessionKeys::requiredCli(r, u"cli");
    t.sessionID = r.required<QString>(u"sessionID");
    t.title = r.required<QString>(u"title");
    return t;
}

QJsonObject SessionAccessTarget::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine.toJson());
    w.set(QStringLiteral("cli"), cli.toJson());
    w.set(QStringLiteral("sessionID"), sessionID);
    w.set(QStringLiteral("title"), title);
    return w.toObject();
}

// Two targets that differ only in title share this id, yet compare unequal and may hash
// differently, so look a session up by id rather than by whole value.
QString SessionAccessTarget::id() const
{
    return SessionKeys::identityKey(machine, cli, sessionID);
}

size_t qHash(const SessionAccessTarget& t, size_t seed)
{
    return ValueHash::combine(seed, t.machine, t.cli, t.sessionID, t.title);
}

} // namespace tolvane
