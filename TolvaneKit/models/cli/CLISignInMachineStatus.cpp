/*
 * Decodes the sign-in states of a machine's CLIs and chooses between the live map and the cached
 * one. Both fromJson and fromBytes end in readNode, which collects the two candidates while it
 * visits the members and chooses after the last one. A map that cannot be decoded counts as
 * absent, so it leads to the fallback instead of failing the whole answer.
 */
#include "TolvaneKit/models/cli/CLISignInMachineStatus.h"

#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/core/JsonMaps.h"

namespace tolvane {

namespace {

/// A map of statuses, or none when it is absent, null, not an object or one
/// of its entries fails.
template <class Node> std::optional<QMap<QString, CLISignInStatus>> signInStatusMap(Node& node)
{
    if (node.isAbsentOrNull()) return std::nullopt;
    try {
        QMap<QString, CLISignInStatus> out;
        // The first entry that throws abandons the map, so a partly filled one is never returned.
        // A repeated key keeps its last value.
        node.members([&](const json::Key& key, Node& v) { out.insert(key.toString(), json::read<CLISignInStatus>(v)); });
        return out;
    } catch (const json::BytesSyntaxError&) {
        // Passed on, so that a syntax error ends the whole read and is not taken for an absent map
        // like the errors caught below.
        throw;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

} // namespace

CLISignInMachineStatus::Cached CLISignInMachineStatus::Cached::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    const QJsonValue v = r.raw(u"clis");
    if (v.isUndefined() || v.isNull()) return {};
    try {
        return {JsonMaps::decode<CLISignInStatus>(v, r.pathOf(u"clis"))};
    } catch (const JsonError&) {
        return {};
    }
}

CLISignInMachineStatus CLISignInMachineStatus::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<CLISignInMachineStatus>(value, json::Path(path));
}

CLISignInMachineStatus CLISignInMachineStatus::fromBytes(const QByteArray& bytes)
{
    return json::bytes::decode<CLISignInMachineStatus>(bytes);
}

template <class Node> CLISignInMachineStatus CLISignInMachineStatus::readNode(Node& node)
{
    using L = QLatin1StringView;
    CLISignInMachineStatus status;
    // Held back until every member is seen, because "cached" may come before or after "clis" in
    // the answer.
    std::optional<QMap<QString, CLISignInStatus>> live;
    std::optional<Cached> cached;
    node.members([&](const json::Key& key, Node& v) {
        // A success flag of another type must not read as success.
        if (key == L("ok")) status.ok = json::optional<bool>(v).value_or(true);
        else if (key == L("reason")) status.reason = json::tolerant<std::optional<QString>>(v, std::nullopt);
        else if (key == L("refreshing")) status.refreshing = json::tolerant<bool>(v, false);
        else if (key == L("clis")) live = signInStatusMap(v);
        else if (key == L("cached")) cached = json::tolerant<std::optional<Cached>>(v, std::nullopt);
    });
    // The maps are never merged. A live {a} with a cached {b} gives {a}, and a live {} with a
    // cached {b} gives {b}.
    if (live && !live->isEmpty()) status.clis = std::move(*live);
    else if (cached && cached->clis) status.clis = *cached->clis;
    return status;
}

template CLISignInMachineStatus CLISignInMachineStatus::readNode<json::ValueNode>(json::ValueNode&);
template CLISignInMachineStatus CLISignInMachineStatus::readNode<json::BytesNode>(json::BytesNode&);

} // namespace tolvane
