/*
 * Decodes the Google connection answers into accounts, client and Cloud state, and writes the
 * account parts back to JSON. GoogleConnectionsResponse::fromJson drives the work: it settles the
 * client fields first, then reads the Cloud summary and the connected-app rows, and builds the
 * accounts last because they draw on both. Listed accounts are completed from a matching row;
 * without a list, one account is made from each row. Both paths use derivedCloudActivation for the
 * Cloud state. The functions keep no state between calls.
 */
#include "TolvaneKit/models/connections/GoogleConnections.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/EndpointContract.h"

namespace tolvane {

namespace {

bool googleConnectionsSameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Compares whole entries without regard to case, so "Drive" counts as "drive" but "drive-backup"
// does not.
bool googleConnectionsHasApp(const ConnectedApp& row, QLatin1StringView app)
{
    for (const QString& entry : row.apps)
        if (entry.compare(app, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Looks for a part inside each scope, with case respected, because a scope is longer than the
// service's name: one ending in "/drive.file" counts for "drive".
bool googleConnectionsHasScope(const ConnectedApp& row, QLatin1StringView part)
{
    for (const QString& scope : row.scopes)
        if (scope.contains(part)) return true;
    return false;
}

/// An account of the older shape, read from its connected-app row.
GoogleConnectedAccount googleConnectionsLegacyAccount(const ConnectedApp& row,
                                                      const std::optional<GoogleCloudAccountSummary>& cloud)
{
    GoogleConnectedServices services;
    // A service counts as granted when either the row's apps or its scopes name it, so a row that
    // fills only one of the two lists still shows its services.
    services.drive = googleConnectionsHasApp(row, QLatin1StringView("drive")) ||
                     googleConnectionsHasScope(row, QLatin1StringView("drive"));
    // Cloud has a third source: the summary's account matching the row's, which marks Cloud even
    // when neither the apps nor the scopes mention it.
    services.cloud = googleConnectionsHasApp(row, QLatin1StringView("cloud")) ||
                     googleConnectionsHasScope(row, QLatin1StringView("cloud-platform")) ||
                     (cloud && cloud->account && googleConnectionsSameText(*cloud->account, row.account));
    services.gmail = googleConnectionsHasApp(row, QLatin1StringView("gmail")) ||
                     googleConnectionsHasScope(row, QLatin1StringView("gmail"));
    services.calendar = googleConnectionsHasApp(row, QLatin1StringView("calendar")) ||
                        googleConnectionsHasScope(row, QLatin1StringView("calendar"));
    GoogleConnectedAccount account;
    account.id = row.id;
    account.legacyConnectionID = row.id;
    account.email = row.account;
    account.enabled = row.enabled;
    // The switch comes straight from the row, so it counts as stated and not as a default.
    account.hasExplicitEnabled = true;
    account.lastError = row.lastError;
    account.services = services;
    // Stays empty for an account without Cloud, and also when the summary says Cloud is signed in.
    if (services.cloud) account.cloudActivation = GoogleConnectionsResponse::derivedCloudActivation(cloud);
    return account;
}

/// `account` completed from its matching row, if it has one.
GoogleConnectedAccount googleConnectionsCompleted(GoogleConnectedAccount account, const QList<ConnectedApp>& rows,
                                                  const std::optional<GoogleCloudAccountSummary>& cloud)
{
    const ConnectedApp* match = nullptr;
    for (const ConnectedApp& row : rows) {
        // The first row in list order that fits by id or by account name wins. The name test lets
        // an account that came without an id find its row, and it ignores case, so "Ann" fits
        // "ann".
        if ((account.legacyConnectionID && *account.legacyConnectionID == row.id) ||
            googleConnectionsSameText(account.email, row.account)) {
            match = &row;
            break;
        }
    }
    if (!match) return account;
    // The account's own id is kept over the row's. An account without one, whose id had fallen
    // back to its e-mail, takes the row's: matched to row "7", both id fields become "7".
    const QString id = account.legacyConnectionID ? *account.legacyConnectionID : match->id;
    account.id = id;
    account.legacyConnectionID = id;
    // From here on the row only fills gaps. A switch the server stated for the account stays, even
    // if the row says otherwise; the default true from decoding gives way to the row's value.
    if (!account.hasExplicitEnabled) account.enabled = match->enabled;
    if (!account.lastError) account.lastError = match->lastError;
    // Derived only for an account with Cloud, and only when the server sent no state of its own.
    if (!account.cloudActivation && account.services.cloud)
        account.cloudActivation = GoogleConnectionsResponse::derivedCloudActivation(cloud);
    return account;
}

} // namespace

ConnectionsGoogleClient ConnectionsGoogleClient::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    ConnectionsGoogleClient client;
    client.clientConfigured = r.required<bool>(u"clientConfigured");
    client.clientId = r.optional<QString>(u"clientId");
    client.redirectUrl = r.optional<QString>(u"redirectUrl");
    return client;
}

QString ConnectionsGoogleClient::masked(const QString& text)
{
    // A text of fewer than 8 characters is kept whole: "abc" gives "abc…", and an empty text gives
    // the mark alone.
    return text.left(8) + QChar(0x2026);
}

GoogleConnectedServices GoogleConnectedServices::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    GoogleConnectedServices s;
    s.drive = r.value<bool>(u"drive", false);
    s.cloud = r.value<bool>(u"cloud", false);
    s.gmail = r.value<bool>(u"gmail", false);
    s.calendar = r.value<bool>(u"calendar", false);
    return s;
}

QJsonObject GoogleConnectedServices::toJson() const
{
    return QJsonObject{{QStringLiteral("drive"), drive},
                       {QStringLiteral("cloud"), cloud},
                       {QStringLiteral("gmail"), gmail},
                       {QStringLiteral("calendar"), calendar}};
}

QStringList GoogleConnectedServices::labels() const
{
    // The order of these checks is the order of the labels, and summary() shows them in it.
    QStringList out;
    if (drive) out.append(QStringLiteral("Google Drive"));
    if (cloud) out.append(QStringLiteral("Google Cloud"));
    if (gmail) out.append(QStringLiteral("Gmail"));
    if (calendar) out.append(QStringLiteral("Google Calendar"));
    return out;
}

QString GoogleConnectedServices::summary() const
{
    const QStringList names = labels();
    // Drive and Gmail together give "Google Drive · Gmail".
    return names.isEmpty() ? QStringLiteral("Connected") : names.join(QStringLiteral(" \u00B7 "));
}

GoogleCloudActivation GoogleCloudActivation::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return GoogleCloudActivation{r.required<bool>(u"ok"), r.optional<QString>(u"reason")};
}

QJsonObject GoogleCloudActivation::toJson() const
{
    QJsonObject out{{QStringLiteral("ok"), ok}};
    // Without a reason the key is left out, not written as null.
    if (reason) out.insert(QStringLiteral("reason"), *reason);
    return out;
}

GoogleConnectedAccount GoogleConnectedAccount::make(std::optional<QString> id, std::optional<QString> legacyConnectionID,
                                                    QString email, bool enabled, bool hasExplicitEnabled,
                                                    std::optional<QString> lastError, GoogleConnectedServices services,
                                                    std::optional<GoogleCloudActivation> cloudActivation)
{
    GoogleConnectedAccount a;
    // The e-mail is read here before it is moved from below; moving it first could leave the id
    // empty.
    a.id = id.value_or(email);
    // An explicit legacy id wins over `id`. With neither, this stays empty although `id` holds the
    // e-mail, which keeps a borrowed id apart from a real one.
    a.legacyConnectionID = legacyConnectionID ? legacyConnectionID : id;
    a.email = std::move(email);
    a.enabled = enabled;
    a.hasExplicitEnabled = hasExplicitEnabled;
    a.lastError = std::move(lastError);
    a.services = services;
    a.cloudActivation = std::move(cloudActivation);
    return a;
}

GoogleConnectedAccount GoogleConnectedAccount::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    GoogleConnectedAccount a;
    // "account" is a fallback name for the e-mail, read only when "email" is absent; with neither
    // key the e-mail is empty.
    if (const auto email = r.optional<QString>(u"email")) a.email = *email;
    else a.email = r.value<QString>(u"account", QString());
    const std::optional<QString> rawId = r.optional<QString>(u"id");
    // Records whether the server stated the switch, since the default true below can't be told
    // from a real true. Completion from a row depends on this.
    a.hasExplicitEnabled = r.has(u"enabled");
    a.enabled = r.value<bool>(u"enabled", true);
    a.lastError = r.optional<QString>(u"lastError");
    // An account without a "services" object counts as Drive only. An object that is present but
    // empty gives no services at all, because each flag then defaults to false.
    a.services = r.value<GoogleConnectedServices>(u"services", GoogleConnectedServices{true, false, false, false});
    a.cloudActivation = r.optional<GoogleCloudActivation>(u"cloudActivation");
    a.id = rawId.value_or(a.email);
    a.legacyConnectionID = rawId;
    return a;
}

QJsonObject GoogleConnectedAccount::toJson() const
{
    QJsonObject out;
    // The legacy id is written instead of `id`, so an e-mail standing in for a missing id never
    // goes out as a row id. Reading the object back derives it from the e-mail again.
    if (legacyConnectionID) out.insert(QStringLiteral("id"), *legacyConnectionID);
    out.insert(QStringLiteral("email"), email);
    out.insert(QStringLiteral("enabled"), enabled);
    if (lastError) out.insert(QStringLiteral("lastError"), *lastError);
    out.insert(QStringLiteral("services"), services.toJson());
    if (cloudActivation) out.insert(QStringLiteral("cloudActivation"), cloudActivation->toJson());
    return out;
}

GoogleCloudAccountSummary GoogleCloudAccountSummary::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return GoogleCloudAccountSummary{r.optional<QString>(u"account"), r.optional<QString>(u"project"),
                                     r.optional<bool>(u"signedIn"), r.optional<QString>(u"reason")};
}

QJsonObject GoogleCloudAccountSummary::toJson() const
{
    QJsonObject out;
    if (account) out.insert(QStringLiteral("account"), *account);
    if (project) out.insert(QStringLiteral("project"), *project);
    if (signedIn) out.insert(QStringLiteral("signedIn"), *signedIn);
    if (reason) out.insert(QStringLiteral("reason"), *reason);
    return out;
}

QString GoogleConnectionsResponse::defaultRedirectURL()
{
    QUrl url = EndpointContract::newAppOrigin();
    // Replaces the path and leaves the scheme, host and port of the origin as they are.
    url.setPath(QStringLiteral("/api/connections/google/callback"));
    return url.toString(QUrl::FullyEncoded);
}

// Works on the raw value so that an unexpected form yields none and does not fail the answer
// around it.
std::optional<QString> GoogleConnectionsResponse::readError(const QJsonValue& value)
{
    if (value.isString()) return value.toString();
    if (value.isObject()) {
        const QJsonValue message = value.toObject().value(QStringLiteral("message"));
        if (message.isString()) return message.toString();
    }
    return std::nullopt;
}

// No summary gives a state of not ok without a reason. A signed-in summary gives none, meaning
// there is no problem to report. Otherwise, including when signedIn is absent, the state is not ok
// with the summary's reason.
std::optional<GoogleCloudActivation> GoogleConnectionsResponse::derivedCloudActivation(
    const std::optional<GoogleCloudAccountSummary>& cloud)
{
    if (!cloud) return GoogleCloudActivation{false, std::nullopt};
    if (cloud->signedIn.value_or(false)) return std::nullopt;
    return GoogleCloudActivation{false, cloud->reason};
}

GoogleConnectionsResponse GoogleConnectionsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    GoogleConnectionsResponse a;
    a.ok = r.value<bool>(u"ok", true);
    a.error = readError(r.raw(u"error"));
    const std::optional<ConnectionsGoogleClient> nested = r.optional<ConnectionsGoogleClient>(u"google");
    // A key at the top level wins over the same one in the nested client. A top-level false
    // therefore stands even if the nested client says true.
    if (const auto configured = r.optional<bool>(u"clientConfigured")) a.clientConfigured = *configured;
    else a.clientConfigured = nested ? nested->clientConfigured : false;
    if (r.has(u"clientId")) a.clientId = r.optional<QString>(u"clientId");
    else a.clientId = nested ? nested->clientId : std::nullopt;
    // An empty top-level address leads straight to the default and the nested one is not
    // consulted. The nested address counts only when the top-level key is absent and its own text
    // is not empty, so redirectUrl is never left unset.
    if (const auto redirect = r.optional<QString>(u"redirectUrl"))
        a.redirectUrl = redirect->isEmpty() ? defaultRedirectURL() : *redirect;
    else if (nested && nested->redirectUrl && !nested->redirectUrl->isEmpty())
        a.redirectUrl = *nested->redirectUrl;
    else
        a.redirectUrl = defaultRedirectURL();
    // The summary and the rows must be read before the accounts, which are completed from them.
    a.cloud = r.optional<GoogleCloudAccountSummary>(u"cloud");
    a.connections = r.value<QList<ConnectedApp>>(u"connections", {});
    // The presence of the list decides, not its length: an empty "accounts" beside two rows gives
    // no accounts, while a missing one gives two, made from the rows.
    if (const auto accounts = r.optional<QList<GoogleConnectedAccount>>(u"accounts")) {
        for (const GoogleConnectedAccount& account : *accounts)
            a.accounts.append(googleConnectionsCompleted(account, a.connections, a.cloud));
    } else {
        for (const ConnectedApp& row : a.connections) a.accounts.append(googleConnectionsLegacyAccount(row, a.cloud));
    }
    return a;
}

ConnectedAppsResponse ConnectedAppsResponse::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Unlike the fuller answer, nothing is defaulted here: a missing client or row list fails the
    // decoding.
    return ConnectedAppsResponse{r.required<ConnectionsGoogleClient>(u"google"),
                                 r.required<QList<ConnectedApp>>(u"connections")};
}

} // namespace tolvane
