/*
 * Builds a machine row from ready values or from JSON and answers questions about it. fromJson
 * wraps the JSON value in a node and hands it to readNode, the one reader that also serves answer
 * bytes. The constructor and readNode settle the same derived values last: a missing name becomes
 * the id, a missing short name is cut from the name, and the server row loses its disconnected
 * state. A change to one of these rules has to be made in both places.
 */
#include "TolvaneKit/models/machines/MachineRow.h"

#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/models/chat/GraphemeText.h"

namespace tolvane {

namespace {

constexpr qsizetype kShortNameCharacters = 12;

/// A non-empty text member, else nothing (never fails).
template <class Node> std::optional<QString> machineRowNonEmptyText(Node& v)
{
    // An empty text counts as missing, so a "name" of "" ends in the same fallback as no "name" at
    // all.
    std::optional<QString> text = v.lenientText();
    if (text && text->isEmpty()) return std::nullopt;
    return text;
}

} // namespace

MachineRow::MachineRow(MachineID id_, std::optional<QString> name_, std::optional<QString> shortName_, MachineOS os_,
                       QString icon_, qint64 sortOrder_, bool builtin_, bool local_, std::optional<QString> state_,
                       std::optional<bool> online_, std::optional<qint64> latencyMs_,
                       std::optional<QString> healthError_, std::optional<QSet<QString>> capabilities_,
                       QStringList installedClis_, bool disconnected_, std::optional<QString> disconnectedAt_,
                       std::optional<QString> offlineReason_)
    : id(std::move(id_))
    , os(os_)
    , icon(std::move(icon_))
    , sortOrder(sortOrder_)
    , builtin(builtin_)
    , local(local_)
    , state(std::move(state_))
    , online(online_)
    , latencyMs(latencyMs_)
    , healthError(std::move(healthError_))
    , capabilities(std::move(capabilities_))
    , installedClis(std::move(installedClis_))
    , disconnected(disconnected_)
    , disconnectedAt(std::move(disconnectedAt_))
    , offlineReason(std::move(offlineReason_))
{
    // shortName is cut from the name just settled, so with neither given both come from the id.
    // The fallback reads the member id because id_ has already been moved from. A given text is
    // taken as it is, even when empty, unlike in readNode.
    name = name_ ? *name_ : id.rawValue;
    shortName = shortName_ ? *shortName_ : defaultShortName(name);
    // Applied after the initializers, so it overrides whatever the caller passed for the server.
    if (id.isServer()) {
        disconnected = false;
        disconnectedAt.reset();
    }
}

MachineRow MachineRow::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<MachineRow>(value, json::Path(path));
}

template <class Node> MachineRow MachineRow::readNode(Node& node)
{
    using L = QLatin1StringView;
    MachineRow row;
    // Nothing may rely on the order in which members arrive, so values that depend on one another
    // wait in these locals until the loop has seen them all.
    bool hasID = false;
    std::optional<QString> name, shortName, os, kind;
    node.members([&](const json::Key& key, Node& v) {
        // hasID records that the key was seen, so the check after the loop deals only with a key
        // that never came.
        if (key == L("id")) { row.id = MachineID(json::required<QString>(v)); hasID = true; }
        else if (key == L("name")) name = machineRowNonEmptyText(v);
        else if (key == L("shortName")) shortName = machineRowNonEmptyText(v);
        else if (key == L("os")) os = json::tolerant<std::optional<QString>>(v, std::nullopt);
        else if (key == L("kind")) kind = json::tolerant<std::optional<QString>>(v, std::nullopt);
        else if (key == L("icon")) row.icon = json::tolerant<QString>(v, QString());
        else if (key == L("sortOrder")) row.sortOrder = json::tolerant<qint64>(v, 0);
        else if (key == L("builtin")) row.builtin = json::tolerant<bool>(v, false);
        else if (key == L("local")) row.local = json::tolerant<bool>(v, false);
        else if (key == L("state")) row.state = json::tolerant<std::optional<QString>>(v, std::nullopt);
        else if (key == L("online")) row.online = json::tolerant<std::optional<bool>>(v, std::nullopt);
        else if (key == L("latencyMs")) row.latencyMs = json::tolerant<std::optional<qint64>>(v, std::nullopt);
        else if (key == L("healthError")) row.healthError = json::tolerant<std::optional<QString>>(v, std::nullopt);
        else if (key == L("capabilities")) {
            // Keeps "no list" apart from "empty list": [] gives a present, empty set, while null
            // or an unreadable list leaves the set absent, and has() treats the two differently.
            // Duplicates fold into one.
            if (const auto list = json::tolerant<std::optional<QStringList>>(v, std::nullopt))
                row.capabilities = QSet<QString>(list->begin(), list->end());
            else row.capabilities.reset();
        }
        else if (key == L("installedClis")) row.installedClis = json::tolerant<QStringList>(v, QStringList());
        else if (key == L("disconnected")) row.disconnected = json::tolerant<bool>(v, false);
        else if (key == L("disconnectedAt"))
            row.disconnectedAt = json::tolerant<std::optional<QString>>(v, std::nullopt);
        else if (key == L("offlineReason")) {
            // Cleared first, so a value that is not an object, or an object without "reason",
            // leaves the reason absent even if the key was met before.
            row.offlineReason.reset();
            if (v.kind() == json::NodeKind::object) {
                v.members([&](const json::Key& member, Node& m) {
                    if (member == L("reason")) row.offlineReason = m.lenientText();
                });
            }
        }
    });
    // Without this check a row lacking the key would pass with a default id, and its name would be
    // taken from that.
    if (!hasID) node.absent(L("id"), [](Node& missing) { json::requirePresent(missing); });
    // The name must be settled before the short name below, which may be cut from it: "Office Mac
    // Studio" with no "shortName" gives "Office Mac S".
    row.name = name.value_or(row.id.rawValue);
    row.os = resolveMachineOS(os, kind);
    row.shortName = shortName ? *shortName : defaultShortName(row.name);
    if (row.id.isServer()) {
        row.disconnected = false;
        row.disconnectedAt.reset();
    }
    return row;
}

// The template body lives in this source file, so other sources can only link against the node
// types instantiated here; a further node type needs its own line.
template MachineRow MachineRow::readNode<json::ValueNode>(json::ValueNode&);
template MachineRow MachineRow::readNode<json::BytesNode>(json::BytesNode&);

bool MachineRow::has(const QString& capability) const
{
    // A present list decides alone, so an empty one denies even "sessions" and such a machine is
    // not polled.
    if (capabilities) return capabilities->contains(capability);
    return capability == QLatin1String("sessions") || capability == QLatin1String("terminal");
}

bool MachineRow::isReady() const
{
    // Any other text counts as ready, including one this code has never heard of; a new state that
    // should hold a machine back must be added here.
    return !state || (*state != QLatin1String("pending") && *state != QLatin1String("removed"));
}

QString MachineRow::symbolName() const
{
    return symbolName(os, local);
}

QString MachineRow::defaultShortName(const QString& name)
{
    return GraphemeText::prefix(name, kShortNameCharacters);
}

QString MachineRow::symbolName(MachineOS os, bool local)
{
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when an OS is added; a value without a case takes the fallback below.
    switch (os) {
    case MachineOS::linux: return QStringLiteral("server.rack");
    case MachineOS::macos: return QStringLiteral("desktopcomputer");
    case MachineOS::windows: return QStringLiteral("laptopcomputer");
    case MachineOS::unknown: break;
    }
    return local ? QStringLiteral("server.rack") : QStringLiteral("desktopcomputer");
}

} // namespace tolvane
