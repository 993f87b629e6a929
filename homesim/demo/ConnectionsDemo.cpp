/*
 * Simulates the Google connections API of a home server with in-memory data.
 * installConnectionsDemo seeds one shared ConnectionsDemoState from fixtures, and the route
 * handlers capture it, so a change made through one route shows in the next status reply. Most API
 * routes first look for a queued scripted answer and run their real handler only when there is
 * none. A sign-in runs in steps: start stores the wanted services under a random key, the demo
 * page is shown for that key, and continue turns the key into an account and a connection row. The
 * process-wide start flags are read during installation, so they must be set before it.
 */
#include "homesim/demo/ConnectionsDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

namespace tolvane::homesim {

namespace {

// Both values are stored in the account and in the connection row, so disconnecting by email and
// deleting by id each remove the pair.
const QString kDemoEmail = QStringLiteral("demo@example.com");
const QString kDemoId = QStringLiteral("conn-demo");

// One queued reply for a route: the name of a canned answer and how often to give it.
struct ConnectionsDemoScript {
    QString answer;
    // Counts down to removal. Zero or a negative number is never counted down, so such an entry
    // answers for good and blocks the entries queued behind it.
    int times = 1;
};

// The data behind the routes, held by shared pointer in the handlers so that it lives as long as
// they do.
struct ConnectionsDemoState {
    // Holds clientConfigured and, once a client is saved, clientId. The client secret is not kept
    // here.
    QJsonObject google;
    QJsonArray accounts;
    QJsonObject cloud;
    QJsonArray connections;
    /// Sign-in state -> the services asked for.
    QHash<QString, QStringList> pending;
    // Route key, such as "start" or "client", to its queue of answers, used oldest first. The keys
    // are the short names given to scripted(), not URL paths.
    QHash<QString, QList<ConnectionsDemoScript>> script;

    // Gives the answer at the head of the route's queue and uses up one of its times. With "500"
    // queued for 2 times and then "404" for 1, four calls yield 500, 500, 404 and nothing, and the
    // fourth request reaches the real handler.
    std::optional<QString> takeScript(const QString& route)
    {
        QList<ConnectionsDemoScript>& queue = script[route];
        if (queue.isEmpty()) return std::nullopt;
        ConnectionsDemoScript& first = queue.first();
        // Copied before the entry may be removed, because removeFirst() leaves the reference to it
        // dangling.
        const QString answer = first.answer;
        if (first.times > 0 && --first.times == 0) queue.removeFirst();
        return answer;
    }

    // Builds the reply afresh from the current state. A field missing from google, such as
    // clientId before a client is saved, reads as undefined, and QJsonObject leaves out a key
    // given an undefined value.
    QJsonObject status() const
    {
        return QJsonObject{{QStringLiteral("ok"), true},
                           {QStringLiteral("clientConfigured"), google.value(QStringLiteral("clientConfigured"))},
                           {QStringLiteral("clientId"), google.value(QStringLiteral("clientId"))},
                           {QStringLiteral("accounts"), accounts},
                           {QStringLiteral("cloud"), cloud},
                           {QStringLiteral("connections"), connections}};
    }

    // The position holds only until rows are next removed or rebuilt, so handlers look it up on
    // each request. Returns -1 when no row has the id.
    int rowIndex(const QString& id) const
    {
        for (qsizetype i = 0; i < connections.size(); ++i)
            if (connections.at(i).toObject().value(QStringLiteral("id")).toString() == id) return int(i);
        return -1;
    }

    /// Drops the accounts and rows of `email` (any case) or of `id`; true when one went.
    bool removeAccount(const QString& email, const QString& id)
    {
        // An empty email or id matches nothing, so a caller can pass just one of them without
        // hitting entries that lack the field. The key differs by list: accounts keep the address
        // under "email", rows under "account".
        const auto matches = [&](const QJsonObject& o, const QString& key) {
            return (!email.isEmpty() && o.value(key).toString().compare(email, Qt::CaseInsensitive) == 0) ||
                   (!id.isEmpty() && o.value(QStringLiteral("id")).toString() == id);
        };
        // Set by a match in either list, so an account without a row, or a row without an account,
        // still counts as removed.
        bool removed = false;
        QJsonArray keptAccounts;
        for (const QJsonValue& v : accounts) {
            if (matches(v.toObject(), QStringLiteral("email"))) removed = true;
            else keptAccounts.append(v);
        }
        QJsonArray keptRows;
        for (const QJsonValue& v : connections) {
            if (matches(v.toObject(), QStringLiteral("account"))) removed = true;
            else keptRows.append(v);
        }
        accounts = keptAccounts;
        connections = keptRows;
        return removed;
    }

    // Adds the demo account and its connection row for the services chosen at the start of the
    // sign-in.
    void connectDemo(const QStringList& services)
    {
        // Clears an earlier demo sign-in first, so signing in again replaces the account and its
        // services instead of adding a second entry with the same id.
        removeAccount(kDemoEmail, kDemoId);
        // The account lists the four known services as true or false, while the row lists only the
        // apps asked for. Services "drive" and "cloud" give drive and cloud true, gmail and
        // calendar false, and apps holding just "drive".
        QJsonObject flags{{QStringLiteral("drive"), services.contains(QStringLiteral("drive"))},
                          {QStringLiteral("cloud"), services.contains(QStringLiteral("cloud"))},
                          {QStringLiteral("gmail"), services.contains(QStringLiteral("gmail"))},
                          {QStringLiteral("calendar"), services.contains(QStringLiteral("calendar"))}};
        accounts.append(QJsonObject{{QStringLiteral("id"), kDemoId},
                                    {QStringLiteral("email"), kDemoEmail},
                                    {QStringLiteral("enabled"), true},
                                    {QStringLiteral("services"), flags}});
        // Cloud is left out because it is shown through the account's flag and the cloud summary,
        // not as an app of the row.
        QJsonArray apps;
        for (const QString& s : services)
            if (s != QLatin1String("cloud")) apps.append(s);
        connections.append(QJsonObject{{QStringLiteral("id"), kDemoId},
                                       {QStringLiteral("provider"), QStringLiteral("google")},
                                       {QStringLiteral("account"), kDemoEmail},
                                       {QStringLiteral("scopes"), QJsonArray()},
                                       {QStringLiteral("enabled"), true},
                                       {QStringLiteral("apps"), apps}});
    }
};

// Turns an answer name into its canned reply. The real handler does not run in this case, so the
// connections data stays as it was.
SimResponse connectionsDemoScripted(const QString& answer, const SimRequest& request)
{
    if (answer == QLatin1String("404")) return SimResponse::error(404, QStringLiteral("not_found"));
    if (answer == QLatin1String("400-empty")) return SimResponse::empty(400);
    if (answer == QLatin1String("500")) return SimResponse::empty(500);
    if (answer == QLatin1String("500-echo")) {
        // Repeats the secret sent in the same request inside the error text, which lets a client's
        // handling of such a message be tried out.
        const QString secret = request.json().toObject().value(QStringLiteral("clientSecret")).toString();
        return SimResponse::error(500, QStringLiteral("Google refused client secret ") + secret + QStringLiteral(" for this client"));
    }
    if (answer == QLatin1String("timeout")) return SimResponse::error(504, QStringLiteral("Google request timed out"));
    if (answer == QLatin1String("stall")) return SimResponse::faulty(SimResponse::Fault::Stall);
    if (answer == QLatin1String("vault_locked")) return SimResponse::error(503, QStringLiteral("vault_locked"));
    // The two refusals differ only in the error text: "refused" explains itself, "refused-bare"
    // carries nothing but ok false.
    if (answer == QLatin1String("refused"))
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                             {QStringLiteral("error"), QStringLiteral("Google is busy for this account")}});
    if (answer == QLatin1String("refused-bare")) return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}});
    if (answer == QLatin1String("http-auth"))
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                             {QStringLiteral("authUrl"), QStringLiteral("http://accounts.example.com/o/oauth2")}});
    // Also the fallback for a name not listed above, so a misspelt answer shows up as ok holding
    // the text "true" instead of a boolean.
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), QStringLiteral("true")}}); // "wrong-type"
}

// Fills the page template for one pending sign-in. Both links carry the same state key, which is
// how continue and cancel find the entry again.
QString connectionsDemoPage(const QStringList& services, const QString& state)
{
    static const QHash<QString, QString> names{{QStringLiteral("drive"), QStringLiteral("Google Drive")},
                                               {QStringLiteral("cloud"), QStringLiteral("Google Cloud")},
                                               {QStringLiteral("gmail"), QStringLiteral("Gmail")},
                                               {QStringLiteral("calendar"), QStringLiteral("Google Calendar")}};
    QString items;
    // The services come from the request body, so a name without a label is shown as given and the
    // text is HTML-escaped either way.
    for (const QString& s : services) items += QStringLiteral("<li>") + names.value(s, s).toHtmlEscaped() + QStringLiteral("</li>");
    const QString query = QStringLiteral("?state=") + QString::fromLatin1(QUrl::toPercentEncoding(state));
    QString page = QString::fromUtf8(DemoFleet::fixtureFile(QStringLiteral("connections/sign-in.html")));
    page.replace(QLatin1String("{{services}}"), items);
    page.replace(QLatin1String("{{continue}}"), QStringLiteral("/demo/google/sign-in/continue") + query);
    page.replace(QLatin1String("{{cancel}}"), QStringLiteral("/demo/google/sign-in/cancel") + query);
    return page;
}

} // namespace

namespace {

// A function-local static, created on first use and shared by the setter and the installer. The
// value stays set for later installations until it is changed.
bool& connectionsDemoStartsFresh()
{
    static bool fresh = false;
    return fresh;
}

} // namespace

// Takes effect at the next installConnectionsDemo; a server already installed keeps its data and
// can be emptied through the fresh route instead.
void setConnectionsDemoStartsFresh(bool fresh)
{
    connectionsDemoStartsFresh() = fresh;
}

namespace {

bool& connectionsDemoCloudFlag()
{
    static bool signedIn = false;
    return signedIn;
}

} // namespace

// Like the fresh flag, this is read at installation and does not alter a running demo. The fresh
// flag wins when both are set.
void setConnectionsDemoCloudSignedIn(bool signedIn)
{
    connectionsDemoCloudFlag() = signedIn;
}

bool connectionsDemoCloudSignedIn()
{
    return connectionsDemoCloudFlag();
}

// Loads the starting data, applies the two flags, then registers the routes on the server.
void installConnectionsDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    auto state = std::make_shared<ConnectionsDemoState>();
    // The seed is read once per installation, so each installed demo has its own state and begins
    // again from the fixture.
    const QJsonObject seed = DemoFleet::fixture(QStringLiteral("connections/google"));
    state->google = seed.value(QStringLiteral("google")).toObject();
    state->accounts = seed.value(QStringLiteral("accounts")).toArray();
    state->cloud = seed.value(QStringLiteral("cloud")).toObject();
    state->connections = seed.value(QStringLiteral("connections")).toArray();
    // Skipped for a fresh start, where there are no accounts for the activation to belong to.
    if (connectionsDemoCloudSignedIn() && !connectionsDemoStartsFresh()) {
        // Google Cloud ready for the connected account: its summary and the account's activation.
        const QJsonObject cloud = DemoFleet::fixture(QStringLiteral("connections/cloud-signed-in"));
        state->cloud = cloud.value(QStringLiteral("summary")).toObject();
        QJsonArray accounts;
        // Iterating a QJsonArray gives copies of the values, so the changed accounts are collected
        // in a new array that then replaces the old one.
        for (const QJsonValue& v : state->accounts) {
            QJsonObject account = v.toObject();
            // Only accounts with the cloud service switched on get the activation; the others are
            // carried over unchanged.
            if (account.value(QStringLiteral("services")).toObject().value(QStringLiteral("cloud")).toBool())
                account.insert(QStringLiteral("cloudActivation"), cloud.value(QStringLiteral("activation")));
            accounts.append(account);
        }
        state->accounts = accounts;
    }
    // Comes after the seeding so that it overrides whatever the fixtures supplied.
    if (connectionsDemoStartsFresh()) {
        state->google = QJsonObject{{QStringLiteral("clientConfigured"), false}};
        state->accounts = QJsonArray();
        state->cloud = QJsonObject();
        state->connections = QJsonArray();
    }

    // A handler that takes a scripted answer of `route` first.
    const auto scripted = [state, signedIn](const QString& route, HomeServer::Handler handler) {
        // The lambda owns the handler and a share of the state, since both are needed long after
        // this function has returned. The queue is looked at inside signedIn's wrapper, next to
        // the real handler.
        return signedIn([state, route, handler = std::move(handler)](const SimRequest& request) {
            if (const auto answer = state->takeScript(route)) return connectionsDemoScripted(*answer, request);
            return handler(request);
        });
    };

    // Queues an answer behind those already waiting for the route. A body with route "start",
    // answer "500" and times 2 makes the next two start calls answer 500, and the third works as
    // usual.
    server.route("POST", QStringLiteral("/api/homesim/connections/script"), signedIn([state](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        const QString route = body.value(QStringLiteral("route")).toString();
        const QString answer = body.value(QStringLiteral("answer")).toString();
        if (route.isEmpty() || answer.isEmpty()) return SimResponse::error(400, QStringLiteral("route and answer are required"));
        // A missing or non-numeric times counts as 1. The route and answer names are not checked:
        // an unknown route is stored but never taken.
        state->script[route].append(ConnectionsDemoScript{answer, body.value(QStringLiteral("times")).toInt(1)});
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    // A server on which nothing is set up yet: no OAuth client, no account, no rows.
    server.route("POST", QStringLiteral("/api/homesim/connections/fresh"), signedIn([state](const SimRequest&) {
        // Clears the same four fields as a fresh start. Pending sign-ins and queued answers are
        // left alone, so a sign-in begun earlier can still be completed.
        state->google = QJsonObject{{QStringLiteral("clientConfigured"), false}};
        state->accounts = QJsonArray();
        state->cloud = QJsonObject();
        state->connections = QJsonArray();
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    server.route("GET", QStringLiteral("/api/connections/google"),
                 scripted(QStringLiteral("status"), [state](const SimRequest&) { return SimResponse::json(state->status()); }));
    // Answers in a different shape from the status route, with google as a nested object and
    // without ok, accounts or cloud. It has its own script key, so each can be made to fail
    // separately.
    server.route("GET", QStringLiteral("/api/home/connections"),
                 scripted(QStringLiteral("legacy-status"), [state](const SimRequest&) {
                     return SimResponse::json(QJsonObject{{QStringLiteral("google"), state->google},
                                                          {QStringLiteral("connections"), state->connections}});
                 }));

    // Shared by both client routes, so saving through either one changes the same google object.
    // The secret must be present but is not stored, and the reply holds only the id.
    const auto saveClient = [state](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        const QString id = body.value(QStringLiteral("clientId")).toString();
        const QString secret = body.value(QStringLiteral("clientSecret")).toString();
        if (id.isEmpty() || secret.isEmpty()) return SimResponse::empty(400);
        state->google = QJsonObject{{QStringLiteral("clientConfigured"), true}, {QStringLiteral("clientId"), id}};
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("google"), state->google}});
    };
    server.route("PUT", QStringLiteral("/api/connections/google/client"), scripted(QStringLiteral("client"), saveClient));
    server.route("PUT", QStringLiteral("/api/home/connections/clients/google"),
                 scripted(QStringLiteral("legacy-client"), saveClient));

    // Only notes the request for a sign-in; no account appears until the continue link is
    // followed. A missing services list gives an empty one.
    server.route("POST", QStringLiteral("/api/connections/google/start"),
                 scripted(QStringLiteral("start"), [state](const SimRequest& request) {
                     QStringList services;
                     for (const QJsonValue& v : request.json().toObject().value(QStringLiteral("services")).toArray())
                         services.append(v.toString());
                     // Without braces the key consists of hex digits and hyphens, so it can go
                     // into the address below without percent-encoding.
                     const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
                     state->pending.insert(key, services);
                     // Built from the request's Host header, so the link leads back to the address
                     // the client itself used to reach the server.
                     const QString address = QStringLiteral("http://") + QString::fromLatin1(request.header("host")) +
                                             QStringLiteral("/demo/google/sign-in?state=") + key;
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("authUrl"), address}});
                 }));

    // The demo sign-in page is public, as Google's is.
    server.route("GET", QStringLiteral("/demo/google/sign-in"), [state](const SimRequest& request) {
        const QString key = request.queryValue(QStringLiteral("state"));
        if (!state->pending.contains(key)) return SimResponse::html("<!DOCTYPE html><title>Expired</title><p>This sign-in link expired.</p>", 400);
        // Reads the entry without taking it, so the page can be reloaded before the user decides.
        return SimResponse::html(connectionsDemoPage(state->pending.value(key), key).toUtf8());
    });
    server.route("GET", QStringLiteral("/demo/google/sign-in/continue"), [state](const SimRequest& request) {
        const QString key = request.queryValue(QStringLiteral("state"));
        if (!state->pending.contains(key))
            return SimResponse::redirect(QStringLiteral("tolvane://connections/google/done?ok=0&reason=state_expired"));
        // take() removes the key, which makes the link work once: following it again ends in
        // state_expired and does not connect the account anew.
        state->connectDemo(state->pending.take(key));
        return SimResponse::redirect(QStringLiteral("tolvane://connections/google/done?ok=1&email=") + kDemoEmail);
    });
    server.route("GET", QStringLiteral("/demo/google/sign-in/cancel"), [state](const SimRequest& request) {
        // Removing an unknown key does nothing, so cancelling twice gives the same access_denied
        // redirect.
        state->pending.remove(request.queryValue(QStringLiteral("state")));
        return SimResponse::redirect(QStringLiteral("tolvane://connections/google/done?ok=0&reason=access_denied"));
    });

    server.route("POST", QStringLiteral("/api/connections/google/disconnect"),
                 scripted(QStringLiteral("disconnect"), [state](const SimRequest& request) {
                     const QString email = request.json().toObject().value(QStringLiteral("email")).toString();
                     // Removes the account and its rows together, ignoring case in the address. A
                     // failure is told by ok false in the JSON body, not through
                     // SimResponse::error.
                     if (email.isEmpty() || !state->removeAccount(email, QString()))
                         return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                                              {QStringLiteral("error"), QStringLiteral("No Google account ") +
                                                                                            email + QStringLiteral(" is connected.")}});
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
                 }));
    server.route("POST", QStringLiteral("/api/connections/google/repair-cloud"),
                 scripted(QStringLiteral("repair"), [state](const SimRequest&) {
                     // Returns before anything is changed, so a repeated repair reports
                     // alreadySignedIn instead of repaired.
                     if (state->cloud.value(QStringLiteral("signedIn")).toBool())
                         return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("alreadySignedIn"), true}});
                     // The summary and the accounts change together: the reason goes from the one
                     // and the pending activation from the others, so the next status reply shows
                     // no trace of the earlier problem.
                     state->cloud.insert(QStringLiteral("signedIn"), true);
                     state->cloud.remove(QStringLiteral("reason"));
                     QJsonArray accounts;
                     for (const QJsonValue& v : state->accounts) {
                         QJsonObject account = v.toObject();
                         account.remove(QStringLiteral("cloudActivation"));
                         accounts.append(account);
                     }
                     state->accounts = accounts;
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("repaired"), true}});
                 }));

    // Routes are registered per known id, whether or not its row exists yet. Those for conn-demo
    // answer that there is no such connection until the demo sign-in has been completed.
    for (const QString& id : {QStringLiteral("conn-owner"), QStringLiteral("conn-studio"), kDemoId}) {
        const QString base = QStringLiteral("/api/home/connections/") + id;
        // The script key is the same for the three ids, so a queued "enabled" answer goes to
        // whichever connection is asked first. The same holds for "test" and "remove".
        server.route("POST", base + QStringLiteral("/enabled"), scripted(QStringLiteral("enabled"), [state, id](const SimRequest& request) {
                         const int index = state->rowIndex(id);
                         const QJsonValue wanted = request.json().toObject().value(QStringLiteral("enabled"));
                         // A missing row and an enabled value that is not a boolean get the same
                         // 404, and neither changes the row.
                         if (index < 0 || !wanted.isBool()) return SimResponse::error(404, QStringLiteral("No such connection"));
                         QJsonObject row = state->connections.at(index).toObject();
                         row.insert(QStringLiteral("enabled"), wanted.toBool());
                         // The row was a copy, so it has to be written back. Only the connection
                         // row changes; the account's own enabled field stays as it was.
                         state->connections.replace(index, row);
                         return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("connection"), row}});
                     }));
        // Makes up one check per app from the row's enabled field; nothing is contacted. A
        // switched-off row with apps drive and gmail gives two checks with ok false, while the
        // outer ok stays true because the test itself ran.
        server.route("POST", base + QStringLiteral("/test"), scripted(QStringLiteral("test"), [state, id](const SimRequest&) {
                         const int index = state->rowIndex(id);
                         if (index < 0) return SimResponse::error(404, QStringLiteral("No such connection"));
                         const QJsonObject row = state->connections.at(index).toObject();
                         QJsonArray checks;
                         for (const QJsonValue& app : row.value(QStringLiteral("apps")).toArray()) {
                             // A row without the field counts as switched on.
                             const bool on = row.value(QStringLiteral("enabled")).toBool(true);
                             checks.append(QJsonObject{{QStringLiteral("app"), app},
                                                       {QStringLiteral("ok"), on},
                                                       {QStringLiteral("detail"), on ? QStringLiteral("Answered in 180 ms")
                                                                                     : QStringLiteral("The connection is switched off")}});
                         }
                         return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("checks"), checks}});
                     }));
        // Matches by id alone, and also drops an account that has the same id. A second call finds
        // nothing and answers ok false.
        server.route("DELETE", base, scripted(QStringLiteral("remove"), [state, id](const SimRequest&) {
                         if (!state->removeAccount(QString(), id))
                             return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                                                  {QStringLiteral("error"), QStringLiteral("No such connection.")}});
                         return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
                     }));
    }
}

} // namespace tolvane::homesim
