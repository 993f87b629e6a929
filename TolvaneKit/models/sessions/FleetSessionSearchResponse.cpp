/*
 * Reads the answer of the fleet-wide search from a JSON value or from bytes, and writes it back.
 * Session rows go through the lossy list reader, the other members through strict ones, and the
 * two required members are checked once the walk is over, since members may come in any order.
 */
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"

#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/core/JsonMaps.h"

#include <QtCore/QJsonArray>

namespace tolvane {

FleetSessionSearchResponse FleetSessionSearchResponse::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<FleetSessionSearchResponse>(value, json::Path(path));
}

FleetSessionSearchResponse FleetSessionSearchResponse::fromBytes(const QByteArray& bytes)
{
    return json::bytes::decode<FleetSessionSearchResponse>(bytes);
}

template <class Node> FleetSessionSearchResponse FleetSessionSearchResponse::readNode(Node& node)
{
    using L = QLatin1StringView;
    FleetSessionSearchResponse a;
    // Flags are needed because the values can't tell: false and an empty map are valid answers and
    // also the defaults.
    bool hasOk = false, hasErrors = false;
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("ok")) { a.ok = json::required<bool>(v); hasOk = true; }
        else if (key == L("generatedAt")) a.generatedAt = json::optional<QString>(v);
        else if (key == L("sessions")) a.sessions = json::lossyList<FleetSearchSession>(v);
        else if (key == L("errors")) {
            // Checked before the map is read, because "errors" is required, unlike "notices" and
            // "machines", which may be absent or null.
            json::requirePresent(v);
            a.errors = JsonMaps::read<QString>(v);
            hasErrors = true;
        }
        else if (key == L("notices")) {
            // Null leaves the optional at none, while {} gives an empty map.
            // FleetStatusNotice::catalog treats the two differently, so they must stay apart.
            if (!v.isAbsentOrNull()) a.notices = JsonMaps::read<FleetCatalogNotice>(v);
        }
        else if (key == L("machines")) {
            if (!v.isAbsentOrNull()) a.machines = JsonMaps::read<FleetMachineReach>(v);
        }
    });
    if (!hasOk) node.absent(L("ok"), [](Node& missing) { json::requirePresent(missing); });
    if (!hasErrors) node.absent(L("errors"), [](Node& missing) { json::requirePresent(missing); });
    return a;
}

template FleetSessionSearchResponse FleetSessionSearchResponse::readNode<json::ValueNode>(json::ValueNode&);
template FleetSessionSearchResponse FleetSessionSearchResponse::readNode<json::BytesNode>(json::BytesNode&);

QJsonObject FleetSessionSearchResponse::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("ok"), QJsonValue(ok));
    w.setOptional(QStringLiteral("generatedAt"), generatedAt);
    w.set(QStringLiteral("sessions"), json::ObjectWriter::encode(sessions));
    w.set(QStringLiteral("errors"), JsonMaps::encode(errors));
    // Tests the optional, not the map's size, so an empty map is still written and none is left
    // out.
    if (notices) w.set(QStringLiteral("notices"), JsonMaps::encode(*notices));
    if (machines) w.set(QStringLiteral("machines"), JsonMaps::encode(*machines));
    return w.toObject();
}

} // namespace tolvane
