/*
 * Reads the saved sessions of one CLI from a JSON value or from bytes, and writes them back. Both
 * ways in share readNode, which needs "ok" and "sessions" and passes over other keys; each session
 * is read by HomeSession's own member table.
 */
#include "TolvaneKit/models/sessions/HomeSessionsResponse.h"

#include "TolvaneKit/core/JsonBytes.h"

namespace tolvane {

HomeSessionsResponse HomeSessionsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<HomeSessionsResponse>(value, json::Path(path));
}

HomeSessionsResponse HomeSessionsResponse::fromBytes(const QByteArray& bytes)
{
    return json::bytes::decode<HomeSessionsResponse>(bytes);
}

template <class Node> HomeSessionsResponse HomeSessionsResponse::readNode(Node& node)
{
    using L = QLatin1StringView;
    HomeSessionsResponse a;
    unsigned seen = 0;
    node.members([&](const json::Key& key, Node& v) {
        // An "ok" of false is stored like true and does not fail the read, so callers must look at
        // it themselves.
        if (key == L("ok")) { a.ok = json::required<bool>(v); seen |= 1u; }
        else if (key == L("sessions")) { a.sessions = json::required<QList<HomeSession>>(v); seen |= 2u; }
    });
    static const char* const requiredKeys[] = {"ok", "sessions"};
    // An empty "sessions" list sets its bit and passes; only a member that never came is reported
    // here.
    for (unsigned i = 0; i < std::size(requiredKeys); ++i)
        if (!(seen & (1u << i))) node.absent(L(requiredKeys[i]), [](Node& missing) { json::requirePresent(missing); });
    return a;
}

template HomeSessionsResponse HomeSessionsResponse::readNode<json::ValueNode>(json::ValueNode&);
template HomeSessionsResponse HomeSessionsResponse::readNode<json::BytesNode>(json::BytesNode&);

QJsonObject HomeSessionsResponse::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), QJsonValue(ok));
    w.set(QStringLiteral("sessions"), json::ObjectWriter::encode(sessions));
    return w.toObject();
}

} // namespace tolvane
