/*
 * Reads the app connections of the MCP endpoint, picks the ones to show to the owner, and builds
 * the bodies for saving scopes and for removing a connection. The scope texts and their labels
 * live here too, and the grants code uses the same constants.
 */
#include "TolvaneKit/models/connectors/MCPAppConnections.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>

namespace tolvane {

MCPAppConnection::Check MCPAppConnection::Check::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    Check check;
    // Both keys are optional, so an empty object gives a Check with nothing set, which differs
    // from a connection that has no "lastCheck" at all.
    check.state = r.optional<QString>(u"state");
    check.tools = r.optional<qint64>(u"tools");
    return check;
}

MCPAppConnection MCPAppConnection::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    MCPAppConnection c;
    c.id = r.required<QString>(u"id");
    c.label = r.required<QString>(u"label");
    c.kind = r.optional<QString>(u"kind");
    c.redirectOrigin = r.optional<QString>(u"redirectOrigin");
    c.method = r.optional<QString>(u"method");
    c.scopes = r.required<QStringList>(u"scopes");
    c.createdAt = r.optional<QString>(u"createdAt");
    c.lastUsedAt = r.optional<QString>(u"lastUsedAt");
    c.lastCheck = r.optional<Check>(u"lastCheck");
    c.duplicateOf = r.optional<QString>(u"duplicateOf");
    return c;
}

bool MCPAppConnection::shownToOwner() const
{
    // A missing "kind" never equals "app", so such a connection stays hidden. For duplicateOf only
    // its presence counts, not which connection it names.
    return kind == QLatin1String("app") && !duplicateOf;
}

MCPAppConnectionsResponse MCPAppConnectionsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    MCPAppConnectionsResponse answer;
    answer.connections = r.required<QList<MCPAppConnection>>(u"connections");
    answer.endpoint = r.required<QString>(u"endpoint");
    return answer;
}

QList<MCPAppConnection> MCPAppConnectionsResponse::shownConnections() const
{
    QList<MCPAppConnection> out;
    // Keeps the order of the answer and copies the entries, so the full list stays unchanged.
    for (const MCPAppConnection& c : connections)
        if (c.shownToOwner()) out.append(c);
    return out;
}

MCPAppConnectionAck MCPAppConnectionAck::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    MCPAppConnectionAck ack;
    // An answer of {} reads without failing, so callers must handle an "ok" of none as well as
    // false.
    ack.ok = r.optional<bool>(u"ok");
    ack.connection = r.optional<MCPAppConnection>(u"connection");
    return ack;
}

namespace MCPAppScopes {

const QList<Scope>& all()
{
    // Built on first use and then shared, so the returned reference can be kept while the program
    // runs.
    static const QList<Scope> scopes{
        {QLatin1String(read), QStringLiteral("Read"), QStringLiteral("List and read sessions")},
        {QLatin1String(write), QStringLiteral("Write"), QStringLiteral("Send text to sessions")},
        {QLatin1String(mutate), QStringLiteral("Control"), QStringLiteral("Start, resume, and hand off sessions automatically")},
    };
    return scopes;
}

} // namespace MCPAppScopes

namespace MCPAppConnectionBodies {

QByteArray saveScopes(const QString& id, const QStringList& scopes)
{
    QJsonArray list;
    for (const QString& s : scopes) list.append(s);
    json::ObjectWriter w;
    // An empty scope list is sent as [] and not left out. "confirm" is always true, so callers
    // cannot ask for an unconfirmed save.
    w.set(QStringLiteral("id"), id).set(QStringLiteral("scopes"), QJsonValue(list)).set(QStringLiteral("confirm"), true);
    return w.toOrderedBytes();
}

QByteArray remove(const QString& id)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("id"), id);
    return w.toOrderedBytes();
}

} // namespace MCPAppConnectionBodies

} // namespace tolvane
