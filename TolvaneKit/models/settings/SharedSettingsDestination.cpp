/*
 * Holds a fixed table of settings pages and builds and checks web addresses for them. The table is
 * the one source for the texts, ids and paths: the getters look their row up by enum value, and
 * `fromRawValue` goes the other way. `url` makes the address to load from a base URL, and
 * `sameOrigin` tests another URL against an origin, both refusing credentials through one helper.
 */
#include "TolvaneKit/models/settings/SharedSettingsDestination.h"

#include <QtCore/QHash>
#include <QtCore/QUrlQuery>

namespace tolvane {

namespace {

struct SharedSettingsDestinationRow {
    SharedSettingsDestination::Case value;
    const char* rawValue;
    const char* title;
    const char* detail;
    const char* symbolName;
    const char* webPath;
};

// Kept in `allCases` order.
constexpr SharedSettingsDestinationRow sharedSettingsDestinationRows[] = {
    {SharedSettingsDestination::Case::tolvaneMCP, "cli-mcps", "Tolvane MCP",
     "Tolvane MCP in every CLI on your machines, plus the other apps and MCP servers that use it",
     "point.3.connected.trianglepath.dotted", "/settings/connections/tolvane-mcp"},
    {SharedSettingsDestination::Case::connections, "connections", "CLIs",
     "The CLIs on your machines: versions and updates, sign-in, and adding a new one", "terminal", "/settings/clis/cli-list"},
    {SharedSettingsDestination::Case::passwordManager, "password-manager", "Password Manager",
     "Connect named vaults and control Server agent sign-in access", "lock.shield", "/settings/connections/password-manager"},
    {SharedSettingsDestination::Case::instructions, "instructions", "Instructions", "The rules every CLI follows on your machines",
     "list.bullet.rectangle", "/settings/clis/instructions"},
};

// A value with no row falls back to the first one, so the getters need no null case; a new enum
// value therefore needs its own row, or it would pass for Tolvane MCP.
const SharedSettingsDestinationRow& sharedSettingsDestinationRow(SharedSettingsDestination::Case value)
{
    for (const auto& row : sharedSettingsDestinationRows)
        if (row.value == value) return row;
    return sharedSettingsDestinationRows[0];
}

bool sharedSettingsHasCredentials(const QUrl& url)
{
    // The last test covers user info that is present but empty: name and password are both empty,
    // yet an '@' stands in the authority.
    return !url.userName(QUrl::FullyEncoded).isEmpty() || !url.password(QUrl::FullyEncoded).isEmpty()
           || url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@'));
}

} // namespace

QList<SharedSettingsDestination> SharedSettingsDestination::allCases()
{
    QList<SharedSettingsDestination> out;
    for (const auto& row : sharedSettingsDestinationRows) out.append({row.value});
    return out;
}

std::optional<SharedSettingsDestination> SharedSettingsDestination::fromRawValue(const QString& rawValue)
{
    // The comparison is case-sensitive: "connections" is found, "Connections" gives none.
    for (const auto& row : sharedSettingsDestinationRows)
        if (rawValue == QLatin1String(row.rawValue)) return SharedSettingsDestination{row.value};
    return std::nullopt;
}

QString SharedSettingsDestination::rawValue() const { return QString::fromLatin1(sharedSettingsDestinationRow(value).rawValue); }
QString SharedSettingsDestination::title() const { return QString::fromUtf8(sharedSettingsDestinationRow(value).title); }
QString SharedSettingsDestination::detail() const { return QString::fromUtf8(sharedSettingsDestinationRow(value).detail); }
QString SharedSettingsDestination::symbolName() const { return QString::fromLatin1(sharedSettingsDestinationRow(value).symbolName); }
QString SharedSettingsDestination::webPath() const { return QString::fromLatin1(sharedSettingsDestinationRow(value).webPath); }

std::optional<QUrl> SharedSettingsDestination::url(const QUrl& baseURL) const
{
    if (!baseURL.isValid() || baseURL.isRelative()) return std::nullopt;
    if (baseURL.scheme() != QLatin1String("https")) return std::nullopt;
    if (baseURL.host().isEmpty() || sharedSettingsHasCredentials(baseURL)) return std::nullopt;
    // Starting from an empty URL means only the parts set below can reach the page, whatever else
    // the base carries.
    QUrl page;
    page.setScheme(QStringLiteral("https"));
    page.setHost(baseURL.host());
    // port() is -1 when the base names none, and setPort(-1) leaves it unset, so the default port
    // stays implicit.
    page.setPort(baseURL.port());
    page.setPath(webPath());
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("embedded"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("nativeChrome"), QStringLiteral("1"));
    page.setQuery(query);
    if (!page.isValid()) return std::nullopt;
    return page;
}

bool SharedSettingsDestination::sameOrigin(const QUrl& url, const QUrl& origin)
{
    // Scheme and credentials are tested on `url` only; `origin` supplies just the host and port to
    // compare.
    if (!url.isValid() || url.scheme() != QLatin1String("https")) return false;
    const QString host = url.host().toLower();
    const QString originHost = origin.host().toLower();
    if (host != originHost) return false;
    if (url.port(443) != origin.port(443)) return false;
    return !sharedSettingsHasCredentials(url);
}

} // namespace tolvane
