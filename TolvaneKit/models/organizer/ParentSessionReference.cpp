/*
 * Turns a reference to a parent session into JSON, back again, and into the session key and label
 * built from it. Parsing goes through the readNode table, which fromJson reaches with a value node
 * and which is also built for byte nodes, so both forms accept the same members. displayLabel
 * depends on isKnown first and on sessionKey for the rest.
 */
#include "TolvaneKit/models/organizer/ParentSessionReference.h"

#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/models/sessions/SessionKeys.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

ParentSessionReference ParentSessionReference::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<ParentSessionReference>(value, json::Path(path));
}

template <class Node> ParentSessionReference ParentSessionReference::readNode(Node& node)
{
    using L = QLatin1StringView;
    ParentSessionReference p;
    // Set when the member is met, whatever its text, so an empty id still counts as present here
    // and is left to isKnown.
    bool hasCli = false, hasID = false;
    // A key part holding "|" fails (the path's text is made only then).
    auto checkPart = [](const QString& part, Node& v) {
        if (!SessionKeys::isUsableKeyPart(part)) SessionKeys::checkKeyPart(part, v.path().toString());
    };
    // Machine and CLI keys recur across the rows of a list: read as repeated texts.
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("machine")) {
            // A null machine is treated like a missing one: the optional stays unset and
            // sessionKey fills in the server machine.
            if (v.isAbsentOrNull()) return;
            p.machine = v.repeatedText();
            checkPart(*p.machine, v);
        }
        else if (key == L("cli")) {
            json::requirePresent(v);
            p.cli = v.repeatedText();
            checkPart(p.cli, v);
            hasCli = true;
        }
        else if (key == L("id")) { p.id = json::required<QString>(v); hasID = true; }
    });
    // Runs after the walk, because a member that is not there never sets its flag.
    if (!hasCli) node.absent(L("cli"), [](Node& missing) { json::requirePresent(missing); });
    if (!hasID) node.absent(L("id"), [](Node& missing) { json::requirePresent(missing); });
    return p;
}

// The template's body is in this source file, so other units can link only against the node types
// instantiated here.
template ParentSessionReference ParentSessionReference::readNode<json::ValueNode>(json::ValueNode&);
template ParentSessionReference ParentSessionReference::readNode<json::BytesNode>(json::BytesNode&);

QString ParentSessionReference::sessionKey() const
{
    // An unset machine and one spelled as serverMachine give the same key, although operator==
    // tells the two references apart.
    return SessionKeys::identityKey(machine.value_or(QString(SessionKeys::serverMachine)), cli, id);
}

bool ParentSessionReference::isKnown() const
{
    // The comparison is exact, so "Unknown" counts as a known id.
    return !id.isEmpty() && id != QLatin1String("unknown");
}

QString ParentSessionReference::displayLabel() const
{
    if (!isKnown()) return QStringLiteral("Parent unknown");
    return QStringLiteral("Parent ") + sessionKey();
}

QJsonObject ParentSessionReference::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("machine"), machine);
    w.set(QStringLiteral("cli"), cli);
    w.set(QStringLiteral("id"), id);
    return w.toObject();
}

size_t qHash(const ParentSessionReference& p, size_t seed)
{
    return ValueHash::combine(seed, p.machine, p.cli, p.id);
}

} // namespace tolvane
