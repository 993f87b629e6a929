/*
 * Turns the server-list and server-tools answers into structs and writes them back as JSON. The
 * outer readers go key by key with a stated fallback, so one bad field costs that field alone; the
 * nested result uses optional reads, and its failure is absorbed by the parent's tolerant read of
 * "result". The writers leave out optionals that hold nothing, and nested objects are written by
 * their own toJson. After a tools answer is read, resolvedTools and resolvedError choose between
 * the top-level values and the nested ones, while toolsUnreadable records what the fallbacks would
 * otherwise hide.
 */
#include "TolvaneKit/models/connectors/MCPServers.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>
#include <QtCore/QUuid>

namespace tolvane {

namespace {

// An empty list is written as an empty array, so the key stays present in the output.
QJsonArray mcpServersToolArray(const QList<ConnectorToolItem>& tools)
{
    QJsonArray out;
    for (const ConnectorToolItem& t : tools) out.append(t.toJson());
    return out;
}

} // namespace

MCPServerLastTest MCPServerLastTest::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    MCPServerLastTest test;
    // The fallback is false here but true in the two answer types: a test that does not say it
    // passed counts as failed, while an answer without "ok" counts as good.
    test.ok = r.tolerant<bool>(u"ok", false);
    test.toolCount = r.tolerant<int>(u"toolCount", 0);
    test.checkedAt = r.tolerant<std::optional<QString>>(u"checkedAt", std::nullopt);
    test.error = r.tolerant<std::optional<QString>>(u"error", std::nullopt);
    return test;
}

QJsonObject MCPServerLastTest::toJson() const
{
    QJsonObject o{{QStringLiteral("ok"), ok}, {QStringLiteral("toolCount"), toolCount}};
    if (checkedAt) o.insert(QStringLiteral("checkedAt"), *checkedAt);
    if (error) o.insert(QStringLiteral("error"), *error);
    return o;
}

MCPServerSummary MCPServerSummary::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    MCPServerSummary server;
    const QJsonValue id = r.raw(u"id");
    // The replacement id is random, so reading the same entry twice gives two summaries that
    // compare unequal. An empty text is still a text and is kept as the id.
    server.id = id.isString() ? id.toString() : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QJsonValue label = r.raw(u"label");
    const QJsonValue name = r.raw(u"name");
    // The id must be settled before this line, because it is the last fallback. For example,
    // {"id": "a1", "name": "Files"} gets the label "Files", and without "name" it gets "a1".
    server.label = label.isString() ? label.toString() : name.isString() ? name.toString() : server.id;
    server.url = r.tolerant<std::optional<QString>>(u"url", std::nullopt);
    server.enabled = r.tolerant<bool>(u"enabled", true);
    server.lastTest = r.tolerant<std::optional<MCPServerLastTest>>(u"lastTest", std::nullopt);
    server.tools = r.tolerant<QList<ConnectorToolItem>>(u"tools", {});
    return server;
}

QJsonObject MCPServerSummary::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("label"), label},
                  {QStringLiteral("enabled"), enabled},
                  {QStringLiteral("tools"), mcpServersToolArray(tools)}};
    if (url) o.insert(QStringLiteral("url"), *url);
    if (lastTest) o.insert(QStringLiteral("lastTest"), lastTest->toJson());
    return o;
}

MCPServersResponse MCPServersResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    MCPServersResponse answer;
    answer.ok = r.tolerant<bool>(u"ok", true);
    answer.servers = r.tolerant<QList<MCPServerSummary>>(u"servers", {});
    answer.error = r.tolerant<std::optional<QString>>(u"error", std::nullopt);
    return answer;
}

QJsonObject MCPServersResponse::toJson() const
{
    QJsonArray list;
    for (const MCPServerSummary& s : servers) list.append(s.toJson());
    QJsonObject o{{QStringLiteral("ok"), ok}, {QStringLiteral("servers"), list}};
    if (error) o.insert(QStringLiteral("error"), *error);
    return o;
}

MCPServerToolsResponse::NestedResult MCPServerToolsResponse::NestedResult::fromJson(const QJsonValue& value,
                                                                                    const QString& path)
{
    const json::ObjectReader r(value, path);
    NestedResult result;
    // Keys that are absent stay unset instead of taking a fallback, which lets resolvedTools and
    // toJson tell "not sent" from "sent empty".
    result.ok = r.optional<bool>(u"ok");
    result.toolCount = r.optional<qint64>(u"toolCount");
    result.tools = r.optional<QList<ConnectorToolItem>>(u"tools");
    result.error = r.optional<QString>(u"error");
    return result;
}

QJsonObject MCPServerToolsResponse::NestedResult::toJson() const
{
    // Starts empty, unlike the other writers, since even "ok" may be unset here. An unset tool
    // list writes no key, while an empty one writes an empty array.
    QJsonObject o;
    if (ok) o.insert(QStringLiteral("ok"), *ok);
    if (toolCount) o.insert(QStringLiteral("toolCount"), *toolCount);
    if (tools) o.insert(QStringLiteral("tools"), mcpServersToolArray(*tools));
    if (error) o.insert(QStringLiteral("error"), *error);
    return o;
}

MCPServerToolsResponse MCPServerToolsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    MCPServerToolsResponse answer;
    answer.ok = r.tolerant<bool>(u"ok", true);
    // A failed strict read of the nested object ends here as an unset result, and the remaining
    // fields are still read.
    answer.result = r.tolerant<std::optional<NestedResult>>(u"result", std::nullopt);
    answer.tools = r.tolerant<QList<ConnectorToolItem>>(u"tools", {});
    answer.error = r.tolerant<std::optional<QString>>(u"error", std::nullopt);
    // The raw JSON is looked at again because, after the tolerant reads, an absent, an empty and
    // an unreadable list all look alike. This has to come after both reads, as it compares the raw
    // values with what they produced.
    const QJsonObject object = value.toObject();
    const QJsonValue listed = object.value(QStringLiteral("tools"));
    const QJsonValue nested = object.value(QStringLiteral("result"));
    // A sent list of two elements that left answer.tools empty sets the flag; a sent empty list
    // does not. A "tools" that is not an array, or a "result" that is not an object, does not set
    // it either.
    answer.toolsUnreadable = (listed.isArray() && !listed.toArray().isEmpty() && answer.tools.isEmpty())
        || (nested.isObject() && !answer.result);
    return answer;
}

QJsonObject MCPServerToolsResponse::toJson() const
{
    QJsonObject o{{QStringLiteral("ok"), ok}, {QStringLiteral("tools"), mcpServersToolArray(tools)}};
    if (result) o.insert(QStringLiteral("result"), result->toJson());
    if (error) o.insert(QStringLiteral("error"), *error);
    return o;
}

// An empty return can mean that the server has no tools or that they could not be read;
// toolsUnreadable tells the two apart.
QList<ConnectorToolItem> MCPServerToolsResponse::resolvedTools() const
{
    if (!tools.isEmpty()) return tools;
    if (result && result->tools) return *result->tools;
    return {};
}

std::optional<QString> MCPServerToolsResponse::resolvedError() const
{
    if (error) return error;
    if (result) return result->error;
    return std::nullopt;
}

} // namespace tolvane
