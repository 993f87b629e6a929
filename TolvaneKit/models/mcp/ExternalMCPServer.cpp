/*
 * Translates between the JSON of the external MCP server calls and plain values. Server records
 * and their list are read strictly, while the test and tools answers unwrap a nested object and
 * fall back to 0 or no names when it is missing. Only ExternalMCPBody is written, and since a
 * record has no secret, a body cannot be filled from a record alone.
 */
#include "TolvaneKit/models/mcp/ExternalMCPServer.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/connectors/ConnectorTools.h"

namespace tolvane {

ExternalMCPServer ExternalMCPServer::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ExternalMCPServer server;
    server.id = r.required<QString>(u"id");
    server.label = r.required<QString>(u"label");
    server.url = r.optional<QString>(u"url");
    server.authType = r.optional<QString>(u"authType");
    server.header = r.optional<QString>(u"header");
    server.enabled = r.required<bool>(u"enabled");
    server.credentialConfigured = r.optional<bool>(u"credentialConfigured");
    const QJsonValue test = r.raw(u"lastTest");
    // Missing or null means no test is recorded; any other value must read as one, and the
    // extended path lets an error name this member.
    if (!test.isUndefined() && !test.isNull()) server.lastTest = MCPServerLastTest::fromJson(test, r.pathOf(u"lastTest"));
    return server;
}

ExternalMCPList ExternalMCPList::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QList<ExternalMCPServer>>(u"servers")};
}

QByteArray ExternalMCPBody::toJsonBytes() const
{
    json::ObjectWriter w;
    // Each key is set without a condition, so an empty text is sent as "" and not left out.
    w.set(QStringLiteral("label"), label)
        .set(QStringLiteral("url"), url)
        .set(QStringLiteral("authType"), authType)
        .set(QStringLiteral("header"), header)
        .set(QStringLiteral("secret"), secret)
        .set(QStringLiteral("enabled"), enabled);
    return w.toOrderedBytes();
}

ExternalMCPReply ExternalMCPReply::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // An "ok" of false is carried to the caller, not turned into a failure here.
    return {r.optional<bool>(u"ok")};
}

ExternalMCPTestReply ExternalMCPTestReply::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ExternalMCPTestReply reply;
    const QJsonValue test = r.raw(u"test");
    // The default reply already holds the count 0, so {"test": null} ends here.
    if (test.isUndefined() || test.isNull()) return reply;
    const json::ObjectReader t(test, r.pathOf(u"test"));
    reply.toolCount = t.optional<qint64>(u"toolCount").value_or(0);
    return reply;
}

ExternalMCPTools ExternalMCPTools::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ExternalMCPTools tools;
    const QJsonValue result = r.raw(u"result");
    if (result.isUndefined() || result.isNull()) return tools;
    const json::ObjectReader inner(result, r.pathOf(u"result"));
    // Tools are not read lossily: one that does not read fails the whole answer.
    for (const ConnectorToolItem& item : inner.optional<QList<ConnectorToolItem>>(u"tools").value_or(QList<ConnectorToolItem>()))
        tools.names.append(item.name);
    return tools;
}

} // namespace tolvane
