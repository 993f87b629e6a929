/*
 * Decodes a machine through one member table that serves both parsed JSON values and raw bytes,
 * and builds machines from bare ids. The template body lives here, so the explicit instantiations
 * below supply both node forms to other sources.
 */
#include "TolvaneKit/models/harness/HarnessMachine.h"

#include "TolvaneKit/core/JsonBytes.h"

#include <QtCore/QHashFunctions>

namespace tolvane {

HarnessMachine HarnessMachine::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<HarnessMachine>(value, json::Path(path));
}

template <class Node> HarnessMachine HarnessMachine::readNode(Node& node)
{
    using L = QLatin1StringView;
    HarnessMachine machine;
    // Presence is tracked apart from the text, because an empty QString cannot tell a missing key
    // from an empty value.
    bool hasKey = false;
    bool hasLabel = false;
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("key")) { machine.key = json::required<QString>(v); hasKey = true; }
        else if (key == L("label")) { machine.label = json::required<QString>(v); hasLabel = true; }
    });
    if (!hasKey) node.absent(L("key"), [](Node& missing) { json::requirePresent(missing); });
    if (!hasLabel) node.absent(L("label"), [](Node& missing) { json::requirePresent(missing); });
    return machine;
}

template HarnessMachine HarnessMachine::readNode<json::ValueNode>(json::ValueNode&);
template HarnessMachine HarnessMachine::readNode<json::BytesNode>(json::BytesNode&);

QList<HarnessMachine> HarnessMachine::fallback(const QStringList& orderedIDs,
                                               const std::function<std::optional<QString>(const QString&)>& rowName)
{
    QList<HarnessMachine> out;
    out.reserve(orderedIDs.size());
    for (const QString& id : orderedIDs) {
        // Calling an empty std::function throws, hence the test. Ids "a" and "b" with a name
        // "Attic" for "a" alone give {a, Attic} and {b, b}.
        const std::optional<QString> name = rowName ? rowName(id) : std::nullopt;
        out.append({id, name.value_or(id)});
    }
    return out;
}

// Mixes in both fields, matching equality, which also compares both.
size_t qHash(const HarnessMachine& machine, size_t seed)
{
    return qHashMulti(seed, machine.key, machine.label);
}

} // namespace tolvane
