/*
 * Turns the session catalog of one machine from JSON into a struct and back. The two entry points,
 * one for a parsed value and one for raw bytes, share the readNode template, so a rule about a
 * member is written once for both forms. readNode takes the members in the order they arrive,
 * marks the required ones in a bit mask and, after the walk, reports those that never came.
 */
#include "TolvaneKit/models/sessions/FleetSessionCatalogResponse.h"

#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/core/JsonMaps.h"

namespace tolvane {

FleetSessionCatalogResponse FleetSessionCatalogResponse::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<FleetSessionCatalogResponse>(value, json::Path(path));
}

FleetSessionCatalogResponse FleetSessionCatalogResponse::fromBytes(const QByteArray& bytes)
{
    return json::bytes::decode<FleetSessionCatalogResponse>(bytes);
}

template <class Node> FleetSessionCatalogResponse FleetSessionCatalogResponse::readNode(Node& node)
{
    using L = QLatin1StringView;
    FleetSessionCatalogResponse c;
    // One bit per required key, in the order of requiredKeys below: 1 is "ok", 2 "machine", 4
    // "live", 8 "history", 16 "stale". A new required member needs a bit and a name at the same
    // position, or the wrong key is reported.
    unsigned seen = 0;
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("ok")) { c.ok = json::required<bool>(v); seen |= 1u; }
        else if (key == L("machine")) {
            c.machine = MachineID(json::required<QString>(v));
            SessionKeys::checkKeyPart(c.machine.rawValue, v);
            seen |= 2u;
        }
        else if (key == L("live")) { c.live = json::required<QList<LiveHomeSession>>(v); seen |= 4u; }
        else if (key == L("history")) {
            json::requirePresent(v);
            // Emptied first, so that a second "history" member would replace the first one instead
            // of mixing with it.
            c.history.clear();
            v.members([&](const json::Key& cli, Node& sessions) {
                const QString cliKey = cli.toString();
                QList<HomeSession> list = json::read<QList<HomeSession>>(sessions);
                SessionKeys::checkKeyPart(cliKey, sessions);
                c.history.insert(cliKey, std::move(list));
            });
            seen |= 8u;
        }
        else if (key == L("observedAt")) c.observedAt = json::optional<QString>(v);
        else if (key == L("ageMs")) c.ageMs = json::optional<qint64>(v);
        else if (key == L("stale")) { c.stale = json::required<bool>(v); seen |= 16u; }
        else if (key == L("conversations")) c.conversations = json::optional<QList<ServerCatalogConversation>>(v);
    });
    static const char* const requiredKeys[] = {"ok", "machine", "live", "history", "stale"};
    // Without "live" the mask ends at 1 + 2 + 8 + 16 = 27; bit 4 is clear, so i = 2 reports
    // "live".
    for (unsigned i = 0; i < std::size(requiredKeys); ++i)
        if (!(seen & (1u << i))) node.absent(L(requiredKeys[i]), [](Node& missing) { json::requirePresent(missing); });
    return c;
}

// The template body stands in this .cpp file, so each node type used elsewhere must be
// instantiated here, or linking fails.
template FleetSessionCatalogResponse FleetSessionCatalogResponse::readNode<json::ValueNode>(json::ValueNode&);
template FleetSessionCatalogResponse FleetSessionCatalogResponse::readNode<json::BytesNode>(json::BytesNode&);

QJsonObject FleetSessionCatalogResponse::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), QJsonValue(ok));
    w.set(QStringLiteral("machine"), machine.toJson());
    w.set(QStringLiteral("live"), json::ObjectWriter::encode(live));
    w.set(QStringLiteral("history"), JsonMaps::encode(history));
    w.setOptional(QStringLiteral("observedAt"), observedAt);
    w.setOptional(QStringLiteral("ageMs"), ageMs);
    w.set(QStringLiteral("stale"), QJsonValue(stale));
    w.setOptional(QStringLiteral("conversations"), conversations);
    return w.toObject();
}

} // namespace tolvane
