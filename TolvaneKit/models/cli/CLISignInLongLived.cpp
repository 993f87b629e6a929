/*
 * Reads the offer of a long-lived sign-in from JSON and words the line that tells the user one is
 * saved. fromJson goes through readNode, which fills a default-built offer member by member.
 * savedLine takes its day count from daysLeft, which leaves the arithmetic to CLISignInExpiry.
 */
#include "TolvaneKit/models/cli/CLISignInLongLived.h"

#include "TolvaneKit/core/JsonBytes.h"

namespace tolvane {

CLISignInLongLived CLISignInLongLived::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<CLISignInLongLived>(value, json::Path(path));
}

template <class Node> CLISignInLongLived CLISignInLongLived::readNode(Node& node)
{
    using L = QLatin1StringView;
    using OptionalText = std::optional<QString>;
    // Starts from the struct's own defaults, so a key that never comes keeps its default and an
    // unknown key changes nothing.
    CLISignInLongLived offer;
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("kind")) offer.kind = json::tolerant<OptionalText>(v, std::nullopt);
        else if (key == L("label")) offer.label = json::tolerant<QString>(v, offer.label);
        else if (key == L("days")) offer.days = json::tolerant<std::optional<qint64>>(v, std::nullopt);
        else if (key == L("hint")) offer.hint = json::tolerant<OptionalText>(v, std::nullopt);
        else if (key == L("saved")) offer.saved = json::tolerant<bool>(v, false);
        else if (key == L("expiresAt")) offer.expiresAt = json::tolerant<OptionalText>(v, std::nullopt);
    });
    return offer;
}

// The template's body is visible only in this file, so other files link against these two
// instances. A further node type needs its own line here.
template CLISignInLongLived CLISignInLongLived::readNode<json::ValueNode>(json::ValueNode&);
template CLISignInLongLived CLISignInLongLived::readNode<json::BytesNode>(json::BytesNode&);

std::optional<qint64> CLISignInLongLived::daysLeft(const QDateTime& now) const
{
    return CLISignInExpiry::daysLeft(CLISignInExpiry::expirySeconds(expiresAt), CLISignInExpiry::seconds(now));
}

QString CLISignInLongLived::savedLine(const QDateTime& now) const
{
    if (!saved) return QString();
    const std::optional<qint64> days = daysLeft(now);
    if (!days) return QStringLiteral("Long-lived sign-in saved");
    // Only a count of exactly 1 is singular: 1 gives "1 day", while 0 gives "0 days" and 30 gives
    // "30 days".
    return QStringLiteral("Long-lived sign-in saved \u00B7 expires in ") + QString::number(*days) +
           QStringLiteral(" day") + (*days == 1 ? QString() : QStringLiteral("s"));
}

} // namespace tolvane
