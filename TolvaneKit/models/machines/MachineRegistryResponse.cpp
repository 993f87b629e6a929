/*
 * Reads the machine list from a parsed JSON value or from raw bytes. Both entry points end in the
 * template readNode, so the same rules apply to either source.
 */
#include "TolvaneKit/models/machines/MachineRegistryResponse.h"

#include "TolvaneKit/core/JsonBytes.h"

namespace tolvane {

MachineRegistryResponse MachineRegistryResponse::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<MachineRegistryResponse>(value, json::Path(path));
}

MachineRegistryResponse MachineRegistryResponse::fromBytes(const QByteArray& bytes)
{
    return json::bytes::decode<MachineRegistryResponse>(bytes);
}

template <class Node> MachineRegistryResponse MachineRegistryResponse::readNode(Node& node)
{
    using L = QLatin1StringView;
    MachineRegistryResponse response;
    // An "ok" that is present but yields no value counts as true; without the key, the struct's
    // own default stays.
    node.members([&](const json::Key& key, Node& v) {
        // A success flag of another type must not read as success.
        if (key == L("ok")) response.ok = json::optional<bool>(v).value_or(true);
        else if (key == L("machines")) response.rows = json::lossyList<MachineRow>(v);
    });
    return response;
}

// The template's body is in this source file, so other source files can link only to the node
// types instantiated here.
template MachineRegistryResponse MachineRegistryResponse::readNode<json::ValueNode>(json::ValueNode&);
template MachineRegistryResponse MachineRegistryResponse::readNode<json::BytesNode>(json::BytesNode&);

} // namespace tolvane
