/*
 * Reads a list of live sessions with its "ok" flag from a JSON value or from bytes, and writes it
 * back. The two readers share readNode, which hands each element to LiveHomeSession's member table
 * and then checks that both members came.
 */
#include "TolvaneKit/models/sessions/LiveHomeSessionsResponse.h"

#include "TolvaneKit/core/JsonBytes.h"

namespace tolvane {

LiveHomeSessionsResponse LiveHomeSessionsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<LiveHomeSessionsResponse>(value, json::Path(path));
}

LiveHomeSessionsResponse LiveHomeSessionsResponse::fromBytes(const QByteArray& bytes)
{
    return json::bytes::decode<LiveHomeSessionsResponse>(bytes);
}

template <class Node> LiveHomeSessionsResponse LiveHomeSessionsResponse::readNode(Node& node)
{
    using L = QLatin1StringView;
    LiveHomeSessionsResponse a;
    // Records presence apart from the values, since false and an empty list are also what a fresh
    // struct holds.
    unsigned seen = 0;
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("ok")) { a.ok = json::required<bool>(v); seen |= 1u; }
        else if (key == L("sessions")) { a.sessions = json::required<QList<LiveHomeSession>>(v); seen |= 2u; }
    });
    static const char* const requiredKeys[] = {"ok", "sessions"};
    // With "ok" alone the mask is 1, so i = 1 finds bit 2 clear and reports "sessions".
    for (unsigned i = 0; i < std::size(requiredKeys); ++i)
        if (!(seen & (1u << i))) node.absent(L(requiredKeys[i]), [](Node& missing) { json::requirePresent(missing); });
    return a;
}

template LiveHomeSessionsResponse LiveHomeSessionsResponse::readNode<json::ValueNode>(json::ValueNode&);
template LiveHomeSessionsResponse LiveHomeSessionsResponse::readNode<json::BytesNode>(json::BytesNode&);

// Writes both members even when the list is empty, because readNode requires both.
QJsonObject LiveHomeSessionsResponse::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), QJsonValue(ok));
    w.set(QStringLiteral("sessions"), json::ObjectWriter::encode(sessions));
    return w.toObject();
}

} // namespace tolvane
