/*
 * Reads and writes the connector records and works out what a record leaves unsaid. Each fromJson
 * goes through json::ObjectReader and fills gaps from defaults or from other keys of the same
 * record. ConnectedToolsResponse reads and writes its lists through the catalogue tool and service
 * status records. Each toJson writes an optional member only when it is set. Two constant tables
 * tie the enums to their texts in both directions.
 */
#include "TolvaneKit/models/connectors/ConnectorTools.h"

#include "TolvaneKit/core/EnumNames.h"
#include "TolvaneKit/core/Json.h"

#include <QtCore/QJsonArray>

namespace tolvane {

namespace {

// One table serves both stateName and stateFromString, so the text that toJson writes is the text
// that fromJson looks for. A new state needs a row here and a larger array size.
constexpr EnumNames::Table<ConnectorServiceStatus::State, 5> kConnectorServiceStates{{
    {ConnectorServiceStatus::State::connected, u"connected"},
    {ConnectorServiceStatus::State::notConnected, u"not_connected"},
    {ConnectorServiceStatus::State::needsAccess, u"needs_access"},
    {ConnectorServiceStatus::State::blocked, u"blocked"},
    {ConnectorServiceStatus::State::unavailable, u"unavailable"},
}};

// Shared by kindName and kindFromString, which keeps the two directions in step.
constexpr EnumNames::Table<ConnectorItem::Kind, 2> kConnectorItemKinds{{
    {ConnectorItem::Kind::google, u"google"},
    {ConnectorItem::Kind::mcp, u"mcp"},
}};

// Gives none for a number, a null or a missing key, where toString() alone would give an empty
// string. Callers can then tell "no text" from "" and choose their own fallback; an empty string
// still counts as text.
std::optional<QString> connectorToolsText(const QJsonValue& value)
{
    if (value.isString()) return value.toString();
    return std::nullopt;
}

QJsonArray connectorToolsStrings(const QStringList& list)
{
    QJsonArray out;
    for (const QString& s : list) out.append(s);
    return out;
}

} // namespace

// ---- ConnectorToolItem -----------------------------------------------------------

bool ConnectorToolItem::readOnlyGuess(const QString& name)
{
    // Lower-casing first lets "FileSearch" match "search". A name with none of the words, such as
    // "send_mail", counts as a tool that is not read-only.
    const QString lowered = name.toLower();
    for (const char* word : {"search", "read", "list", "get", "download"})
        if (lowered.contains(QLatin1String(word))) return true;
    return false;
}

ConnectorToolItem ConnectorToolItem::make(std::optional<QString> id, QString name, std::optional<QString> title,
                                          QString description, std::optional<bool> readOnly, QStringList accounts)
{
    ConnectorToolItem tool;
    // The id and the guess both need the name, so they are worked out before it is moved into the
    // tool. After the move its content could no longer be relied on.
    tool.id = id.value_or(name);
    tool.readOnly = readOnly.value_or(readOnlyGuess(name));
    tool.name = std::move(name);
    tool.title = std::move(title);
    tool.description = std::move(description);
    tool.accounts = std::move(accounts);
    return tool;
}

ConnectorToolItem ConnectorToolItem::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    const std::optional<QString> id = connectorToolsText(r.raw(u"id"));
    // The name falls back to the id here, and the id falls back to the name in make. So {"id":
    // "x"} gives "x" for both, {"name": "y"} gives "y" for both, and {} gives "tool" for both.
    const QString name = connectorToolsText(r.raw(u"name")).value_or(id.value_or(QStringLiteral("tool")));
    const QJsonValue readOnly = r.raw(u"readOnly");
    // A "readOnly" that is not a Bool, such as "yes" or 1, is passed as none, so make guesses from
    // the name. A plain toBool() would read it as false and skip the guess.
    return make(id, name, r.tolerant<std::optional<QString>>(u"title", std::nullopt),
                r.tolerant<QString>(u"description", QString()),
                readOnly.isBool() ? std::optional<bool>(readOnly.toBool()) : std::nullopt,
                r.tolerant<QStringList>(u"accounts", QStringList()));
}

QJsonObject ConnectorToolItem::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("description"), description},
                  {QStringLiteral("readOnly"), readOnly},
                  {QStringLiteral("accounts"), connectorToolsStrings(accounts)}};
    if (title) o.insert(QStringLiteral("title"), *title);
    return o;
}

// ---- ConnectorServiceStatus ----------------------------------------------------------

QString ConnectorServiceStatus::stateName(State state)
{
    return EnumNames::nameOf(kConnectorServiceStates, state);
}

std::optional<ConnectorServiceStatus::State> ConnectorServiceStatus::stateFromString(QStringView text)
{
    return EnumNames::parse(kConnectorServiceStates, text);
}

ConnectorServiceStatus ConnectorServiceStatus::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ConnectorServiceStatus status;
    // Lower case brings the id to the same form as the keys from
    // ConnectedCatalogTool::resolvedServiceId, so the two can be compared directly.
    status.serviceId = r.tolerant<QString>(u"serviceId", QString()).toLower();
    status.connected = r.tolerant<bool>(u"connected", false);
    const QString account = r.tolerant<QString>(u"account", QString());
    // An empty account stays none, so toJson leaves the key out and a test of the optional means a
    // real text is there.
    if (!account.isEmpty()) status.account = account;
    status.tools = r.tolerant<QStringList>(u"tools", QStringList());
    const std::optional<QString> stateText = connectorToolsText(r.raw(u"status"));
    const std::optional<State> named = stateText ? stateFromString(*stateText) : std::nullopt;
    // A recognised "status" wins over "connected", and the two are not reconciled: {"connected":
    // true, "status": "blocked"} gives the state blocked with connected still true. An unknown
    // text such as "paused" is ignored, and the Bool decides between the two plain states.
    status.state = named.value_or(status.connected ? State::connected : State::notConnected);
    status.reason = r.tolerant<QString>(u"reason", QString());
    return status;
}

QJsonObject ConnectorServiceStatus::toJson() const
{
    QJsonObject o{{QStringLiteral("serviceId"), serviceId},
                  {QStringLiteral("connected"), connected},
                  {QStringLiteral("tools"), connectorToolsStrings(tools)},
                  {QStringLiteral("status"), stateName(state)},
                  {QStringLiteral("reason"), reason}};
    if (account) o.insert(QStringLiteral("account"), *account);
    return o;
}

// ---- ConnectedCatalogTool --------------------------------------------------------------

ConnectedCatalogTool ConnectedCatalogTool::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ConnectedCatalogTool tool;
    tool.name = r.tolerant<QString>(u"name", QString());
    tool.description = r.tolerant<QString>(u"description", QString());
    tool.app = r.tolerant<std::optional<QString>>(u"app", std::nullopt);
    tool.account = r.tolerant<std::optional<QString>>(u"account", std::nullopt);
    return tool;
}

QJsonObject ConnectedCatalogTool::toJson() const
{
    QJsonObject o{{QStringLiteral("name"), name}, {QStringLiteral("description"), description}};
    if (app) o.insert(QStringLiteral("app"), *app);
    if (account) o.insert(QStringLiteral("account"), *account);
    return o;
}

// Tries the explicit app first, then the short name prefixes, then the longer "google_" forms. The
// result is always lower case, and none means that the tool could not be tied to a service.
std::optional<QString> ConnectedCatalogTool::resolvedServiceId() const
{
    if (app) {
        const QString key = app->trimmed().toLower();
        // A blank app such as "  " falls through to the name. A filled one is returned without a
        // check against the known services, so " Docs " gives "docs".
        if (!key.isEmpty()) return key;
    }
    const QString lowered = name.toLower();
    if (lowered.startsWith(QLatin1String("drive_"))) return QStringLiteral("drive");
    if (lowered.startsWith(QLatin1String("gmail_"))) return QStringLiteral("gmail");
    if (lowered.startsWith(QLatin1String("calendar_"))) return QStringLiteral("calendar");
    // Here the service may also stand in the middle of the name: "tolvane_google_gmail_read" gives
    // "gmail", and so does "my_google_gmail_tool". A name that holds two services gets the one
    // that comes first in this list.
    for (const char* service : {"drive", "gmail", "calendar"}) {
        const QString key = QLatin1String(service);
        if (lowered.startsWith(QStringLiteral("tolvane_google_") + key + QLatin1Char('_')) ||
            lowered.contains(QStringLiteral("google_") + key))
            return key;
    }
    return std::nullopt;
}

// ---- ConnectedToolsResponse ------------------------------------------------------------

ConnectedToolsResponse ConnectedToolsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ConnectedToolsResponse answer;
    // A missing "ok" reads as true, the same as the member's default, so an answer that carries
    // only its lists counts as a success.
    answer.ok = r.tolerant<bool>(u"ok", true);
    answer.tools = r.tolerant<QList<ConnectedCatalogTool>>(u"tools", {});
    answer.services = r.tolerant<QList<ConnectorServiceStatus>>(u"services", {});
    answer.error = r.tolerant<std::optional<QString>>(u"error", std::nullopt);
    return answer;
}

QJsonObject ConnectedToolsResponse::toJson() const
{
    QJsonArray toolList;
    for (const ConnectedCatalogTool& t : tools) toolList.append(t.toJson());
    QJsonArray serviceList;
    for (const ConnectorServiceStatus& s : services) serviceList.append(s.toJson());
    // Both lists are written even when they are empty, while "error" appears only when there is
    // one.
    QJsonObject o{{QStringLiteral("ok"), ok}, {QStringLiteral("tools"), toolList}, {QStringLiteral("services"), serviceList}};
    if (error) o.insert(QStringLiteral("error"), *error);
    return o;
}

// ---- ConnectorItem -----------------------------------------------------------------------

QString ConnectorItem::kindName(Kind kind)
{
    return EnumNames::nameOf(kConnectorItemKinds, kind);
}

std::optional<ConnectorItem::Kind> ConnectorItem::kindFromString(QStringView text)
{
    return EnumNames::parse(kConnectorItemKinds, text);
}

QString ConnectorItem::countText(int count)
{
    if (count == 1) return QStringLiteral("1 tool");
    return QString::number(count) + QStringLiteral(" tools");
}

} // namespace tolvane
