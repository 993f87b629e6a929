/*
 * Reads and writes one saved session and derives its label and dates. Both times are kept as the
 * text that was sent, so toJson can give them back unchanged; they are parsed on each call of
 * modifiedDate or activityDate, which use different parsers.
 */
#include "TolvaneKit/models/sessions/HomeSession.h"

#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/models/sessions/SessionDateParser.h"
#include "TolvaneKit/models/sessions/SessionTimeText.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

namespace tolvane {

HomeSession HomeSession::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<HomeSession>(value, json::Path(path));
}

template <class Node> HomeSession HomeSession::readNode(Node& node)
{
    using L = QLatin1StringView;
    HomeSession s;
    unsigned seen = 0;
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("id")) { s.id = json::required<QString>(v); seen |= 1u; }
        else if (key == L("label")) s.label = json::optional<QString>(v);
        else if (key == L("cwd")) s.cwd = json::optional<QString>(v);
        else if (key == L("modified")) { s.modified = json::required<QString>(v); seen |= 2u; }
        else if (key == L("lastUsedAt")) s.lastUsedAt = json::optional<QString>(v);
    });
    static const char* const requiredKeys[] = {"id", "modified"};
    // Bit i stands for requiredKeys[i]: with "id" alone the mask is 1, so i = 1 finds bit 2 clear
    // and reports "modified".
    for (unsigned i = 0; i < std::size(requiredKeys); ++i)
        if (!(seen & (1u << i))) node.absent(L(requiredKeys[i]), [](Node& missing) { json::requirePresent(missing); });
    return s;
}

template HomeSession HomeSession::readNode<json::ValueNode>(json::ValueNode&);
// Needed although this type has no fromBytes: answers read from bytes decode their lists of
// sessions through it.
template HomeSession HomeSession::readNode<json::BytesNode>(json::BytesNode&);

QJsonObject HomeSession::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("id"), id);
    w.setOptional(QStringLiteral("label"), label);
    w.setOptional(QStringLiteral("cwd"), cwd);
    w.set(QStringLiteral("modified"), modified);
    w.setOptional(QStringLiteral("lastUsedAt"), lastUsedAt);
    return w.toObject();
}

QString HomeSession::displayLabel() const
{
    if (label) {
        // The first character that is neither a tab nor a Unicode space separator settles it. A
        // line break is in neither group, so it counts as content; an empty label skips the loop
        // and gives the id.
        for (const QChar c : *label)
            if (c != QLatin1Char('\t') && c.category() != QChar::Separator_Space) return *label;
    }
    return id;
}

std::optional<QDateTime> HomeSession::modifiedDate() const
{
    const std::optional<double> seconds = SessionTimeText::chronologySeconds(modified);
    if (!seconds) return std::nullopt;
    return SessionDateParser::dateFromSeconds(*seconds);
}

std::optional<QDateTime> HomeSession::activityDate() const
{
    return SessionDateParser::parse(lastUsedAt);
}

size_t qHash(const HomeSession& s, size_t seed)
{
    // Hashes the same fields that operator== compares. A field hashed but not compared would let
    // equal sessions get different hashes.
    return ValueHash::combine(seed, s.id, s.label, s.cwd, s.modified, s.lastUsedAt);
}

} // namespace tolvane
