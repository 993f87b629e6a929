/*
 * Reads and writes one live session and gives its creation time as a date. readNode marks the five
 * required members in a bit mask and reports the unmarked ones after the walk, while the optional
 * members simply keep none. The struct holds the CLI and type as typed values, which toJson turns
 * back into their JSON form.
 */
#include "TolvaneKit/models/sessions/LiveHomeSession.h"

#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

#include <QtCore/QTimeZone>

namespace tolvane {

LiveHomeSession LiveHomeSession::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<LiveHomeSession>(value, json::Path(path));
}

template <class Node> LiveHomeSession LiveHomeSession::readNode(Node& node)
{
    using L = QLatin1StringView;
    LiveHomeSession s;
    // Bits follow the order of requiredKeys: "name" 1, "cli" 2, "id" 4, "created" 8, "attached"
    // 16. Keep both in step when a required member is added.
    unsigned seen = 0;
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("name")) { s.name = json::required<QString>(v); seen |= 1u; }
        else if (key == L("cli")) { s.cli = SessionKeys::requiredCli(v); seen |= 2u; }
        else if (key == L("id")) { s.id = json::required<QString>(v); seen |= 4u; }
        else if (key == L("created")) { s.created = json::required<qint64>(v); seen |= 8u; }
        else if (key == L("attached")) { s.attached = json::required<bool>(v); seen |= 16u; }
        else if (key == L("title")) s.title = json::optional<QString>(v);
        else if (key == L("cwd")) s.cwd = json::optional<QString>(v);
        else if (key == L("local")) s.local = json::optional<bool>(v);
        else if (key == L("type")) s.type = SessionTypes::lenient(v);
        else if (key == L("lastUsedAt")) s.lastUsedAt = json::tolerant<std::optional<QString>>(v, std::nullopt);
    });
    static const char* const requiredKeys[] = {"name", "cli", "id", "created", "attached"};
    // Without "cli" the mask ends at 1 + 4 + 8 + 16 = 29, so i = 1 finds bit 2 clear and reports
    // "cli".
    for (unsigned i = 0; i < std::size(requiredKeys); ++i)
        if (!(seen & (1u << i))) node.absent(L(requiredKeys[i]), [](Node& missing) { json::requirePresent(missing); });
    return s;
}

template LiveHomeSession LiveHomeSession::readNode<json::ValueNode>(json::ValueNode&);
template LiveHomeSession LiveHomeSession::readNode<json::BytesNode>(json::BytesNode&);

QJsonObject LiveHomeSession::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("name"), name);
    w.set(QStringLiteral("cli"), cli.toJson());
    w.set(QStringLiteral("id"), id);
    w.set(QStringLiteral("created"), created);
    w.set(QStringLiteral("attached"), QJsonValue(attached));
    w.setOptional(QStringLiteral("title"), title);
    w.setOptional(QStringLiteral("cwd"), cwd);
    w.setOptional(QStringLiteral("local"), local);
    // A type that could not be read has become none, so it is left out here and the text once sent
    // is not restored.
    if (type) w.set(QStringLiteral("type"), SessionTypes::toString(*type));
    w.setOptional(QStringLiteral("lastUsedAt"), lastUsedAt);
    return w.toObject();
}

QDateTime LiveHomeSession::createdDate() const
{
    // The zone is given because Qt would otherwise use local time: 86400 gives 1970-01-02 00:00
    // UTC on every machine.
    return QDateTime::fromSecsSinceEpoch(created, QTimeZone::utc());
}

size_t qHash(const LiveHomeSession& s, size_t seed)
{
    // Must not take in a field that operator== ignores, or equal sessions could hash differently.
    return ValueHash::combine(seed, s.name, s.cli, s.id, s.created, s.attached, s.title, s.cwd, s.local, s.type,
                              s.lastUsedAt);
}

} // namespace tolvane
