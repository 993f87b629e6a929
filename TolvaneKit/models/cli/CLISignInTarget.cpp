/*
 * Finds out which CLI on which machine a link, a notification or a JSON object is about, and
 * supplies names for display. fromPushUserInfo tries fromLink before it reads the notification's
 * own fields. Both accept only a machine in the caller's list, so the list must be current when
 * they are called.
 */
#include "TolvaneKit/models/cli/CLISignInTarget.h"

#include "TolvaneKit/core/Json.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QRegularExpression>

namespace tolvane {

namespace {

// The anchors \A and \z make the pattern cover the whole text. A "$" at the end would also let a
// trailing line break through.
bool isValidLinkCLI(const QString& cli)
{
    static const QRegularExpression pattern(QStringLiteral("\\A[a-z0-9_-]{1,40}\\z"));
    return pattern.match(cli).hasMatch();
}

// Takes only a value stored as a string. QVariant could convert a number to text, but here a
// number gives none.
std::optional<QString> textValue(const QVariantMap& map, const QString& key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
    return it->toString();
}

} // namespace

CLISignInTarget CLISignInTarget::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return {r.required<QString>(u"machine"), r.required<QString>(u"cli")};
}

QJsonObject CLISignInTarget::toJson() const
{
    return QJsonObject{{QStringLiteral("machine"), machine}, {QStringLiteral("cli"), cli}};
}

std::optional<CLISignInTarget> CLISignInTarget::fromLink(const QString& link, const QStringList& machines)
{
    static const QString webMarker = QStringLiteral("#settings/cli/");
    static const QString appPrefix = QStringLiteral("tolvane://settings/cli/");
    QString rest;
    // The web marker may stand anywhere in the link, the app prefix only at its start.
    if (const qsizetype at = link.indexOf(webMarker); at >= 0) rest = link.mid(at + webMarker.size());
    else if (link.startsWith(appPrefix)) rest = link.mid(appPrefix.size());
    else return std::nullopt;

    // Cuts off a query or fragment before the split, as a slash inside it would add pieces:
    // "m1/abc?x=1/2" becomes "m1/abc".
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest.at(i) == QLatin1Char('?') || rest.at(i) == QLatin1Char('#')) {
            rest.truncate(i);
            break;
        }
    }
    // Empty parts are skipped, so "m1//abc/" still gives the two pieces "m1" and "abc".
    const QStringList pieces = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() != 2) return std::nullopt;
    if (!machines.contains(pieces.at(0))) return std::nullopt;
    if (!isValidLinkCLI(pieces.at(1))) return std::nullopt;
    return CLISignInTarget{pieces.at(0), pieces.at(1)};
}

std::optional<CLISignInTarget> CLISignInTarget::fromPushUserInfo(const QVariantMap& userInfo,
                                                                 const QStringList& machines)
{
    // A link that is missing or gives no target does not end the search: "url" is tried next, then
    // the fields below.
    for (const QString& key : {QStringLiteral("link"), QStringLiteral("url")}) {
        if (const std::optional<QString> link = textValue(userInfo, key))
            if (std::optional<CLISignInTarget> target = fromLink(*link, machines)) return target;
    }
    // An absent "id" or "kind" compares unequal to the text, so it does not mark a notice.
    const bool signInNotice = textValue(userInfo, QStringLiteral("id")) == QStringLiteral("cli-sign-in") ||
                              textValue(userInfo, QStringLiteral("kind")) == QStringLiteral("signed_out");
    if (!signInNotice) return std::nullopt;
    const std::optional<QString> machine = textValue(userInfo, QStringLiteral("machine"));
    const std::optional<QString> cli = textValue(userInfo, QStringLiteral("cli"));
    if (!machine || !cli || !machines.contains(*machine) || cli->isEmpty()) return std::nullopt;
    return CLISignInTarget{*machine, *cli};
}

QHash<QString, QString> CLISignInTarget::machineNames(
    const QStringList& machines, const std::function<std::optional<QString>(const QString&)>& rowName)
{
    QHash<QString, QString> names;
    for (const QString& key : machines) {
        // Calling an empty std::function would throw, so without a rowName every machine gets its
        // key as its name.
        const std::optional<QString> name = rowName ? rowName(key) : std::nullopt;
        names.insert(key, name.value_or(key));
    }
    return names;
}

QString CLISignInTarget::machineLabel(const QHash<QString, QString>& machineNames) const
{
    return machineNames.value(machine, machine);
}

// Hashes the two fields that operator== compares, so equal targets hash alike.
size_t qHash(const CLISignInTarget& target, size_t seed)
{
    return qHashMulti(seed, target.machine, target.cli);
}

} // namespace tolvane
