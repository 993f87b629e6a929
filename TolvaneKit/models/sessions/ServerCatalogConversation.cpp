/*
 * Converts catalog conversations to and from JSON and turns them into the merged rows of the
 * session lists. Both input forms run through one member reader, which marks the required keys it
 * meets and afterwards reports those left unmarked.
 */
#include "TolvaneKit/models/sessions/ServerCatalogConversation.h"

#include "TolvaneKit/core/JsonBytes.h"

namespace tolvane {

ServerCatalogConversation ServerCatalogConversation::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<ServerCatalogConversation>(value, json::Path(path));
}

template <class Node> ServerCatalogConversation ServerCatalogConversation::readNode(Node& node)
{
    using L = QLatin1StringView;
    ServerCatalogConversation c;
    // One bit per required key, in the order of requiredKeys: "id" is bit 0 and "liveRuntime" bit
    // 4. The optional keys set no bit, so their absence passes.
    unsigned seen = 0;
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("id")) { c.id = json::required<QString>(v); seen |= 1u; }
        else if (key == L("cli")) { c.cli = SessionKeys::requiredCli(v); seen |= 2u; }
        else if (key == L("title")) { c.title = json::required<QString>(v); seen |= 4u; }
        else if (key == L("created")) { c.created = json::required<qint64>(v); seen |= 8u; }
        else if (key == L("modified")) c.modified = json::optional<qint64>(v);
        else if (key == L("liveRuntime")) { c.liveRuntime = json::required<bool>(v); seen |= 16u; }
        else if (key == L("type")) c.type = SessionTypes::lenient(v);
        else if (key == L("lastUsedAt")) c.lastUsedAt = json::tolerant<std::optional<QString>>(v, std::nullopt);
    });
    static const char* const requiredKeys[] = {"id", "cli", "title", "created", "liveRuntime"};
    // Without "title", bit 2 (value 4) stays clear and i = 2 reports it. A new required key needs
    // its bit above and its name at the matching index.
    for (unsigned i = 0; i < std::size(requiredKeys); ++i)
        if (!(seen & (1u << i))) node.absent(L(requiredKeys[i]), [](Node& missing) { json::requirePresent(missing); });
    return c;
}

// The template's body is visible only in this source file, so both node kinds are instantiated
// here for other files to link.
template ServerCatalogConversation ServerCatalogConversation::readNode<json::ValueNode>(json::ValueNode&);
template ServerCatalogConversation ServerCatalogConversation::readNode<json::BytesNode>(json::BytesNode&);

QJsonObject ServerCatalogConversation::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("id"), id);
    w.set(QStringLiteral("cli"), cli.toJson());
    w.set(QStringLiteral("title"), title);
    w.set(QStringLiteral("created"), created);
    w.setOptional(QStringLiteral("modified"), modified);
    w.set(QStringLiteral("liveRuntime"), QJsonValue(liveRuntime));
    if (type) w.set(QStringLiteral("type"), SessionTypes::toString(*type));
    w.setOptional(QStringLiteral("lastUsedAt"), lastUsedAt);
    return w.toObject();
}

MergedSession ServerCatalogConversation::mergedSession() const
{
    MergedSession m;
    m.cli = cli;
    m.sessionID = id;
    // A title equal to the id still counts as unnamed in MergedSession::isNamed(), so
    // displayTitle() gives the untitled text.
    m.title = title.isEmpty() ? id : title;
    m.attached = false;
    m.created = created / 1000; // C++ division truncates toward zero
    m.local = false;
    return m;
}

} // namespace tolvane
