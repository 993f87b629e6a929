/*
 * Words the errors for a node of the wrong kind and lends a plain QJsonValue to a callback as a
 * node.
 */
#include "TolvaneKit/core/JsonNodes.h"

namespace tolvane::json {

QString nodeKindName(NodeKind kind)
{
    switch (kind) {
    case NodeKind::null: return QStringLiteral("null");
    case NodeKind::boolean: return QStringLiteral("true or false");
    case NodeKind::number: return QStringLiteral("a number");
    case NodeKind::text: return QStringLiteral("text");
    case NodeKind::list: return QStringLiteral("a list");
    case NodeKind::object: return QStringLiteral("an object");
    case NodeKind::absent: return QStringLiteral("nothing");
    }
    return QStringLiteral("something else");
}

void failKind(const Path& path, const char* expected, NodeKind found)
{
    // Wanting text but meeting an array reads "expected text, found a list".
    fail(path, QStringLiteral("expected %1, found %2").arg(QLatin1String(expected), nodeKindName(found)));
}

void detail::withValueNode(const QJsonValue& v, const Path& path, void (*read)(ValueNode&, void*), void* context)
{
    // The node lives in this frame and only refers to `path`, so `read` must not keep it.
    ValueNode node(v, path);
    read(node, context);
}

} // namespace tolvane::json
