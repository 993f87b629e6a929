/*
 * Serves a simulated home server's machine pages from fixtures, with changes kept in memory.
 * installMachineViewsDemo loads the fixtures into one shared state object that the route handlers
 * hold together, so a removal, a disconnect or a reconnect made through one route shows in the
 * next read of the lists. Routes under a machine's own path are registered once at start, from the
 * list as it is then. The helper reasons are kept on the server object instead, which lets code
 * holding only the server read them through machineViewsHelperReason.
 */
#include "homesim/demo/MachineViewsDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QVariant>

#include <memory>

namespace tolvane::homesim {

namespace {

constexpr const char* kHelperReasons = "demoMachineHelperReasons";

struct SetupTicket {
    QString name;
    QString ticket;
    int reads = 0;
};

struct MachineViewsState {
    QList<QJsonObject> machines;
    QMap<QString, int> restarts;      // machine -> "restarting" answers left
    QMap<QString, SetupTicket> tickets; // short code -> ticket
    int nextTicket = 1;
    QJsonObject display;              // key -> {"name","icon"}

    // Returns a pointer into the list, or null when no row has this id. The pointer stays valid
    // only until the list is changed, so callers take what they need before removing rows. Writing
    // through it changes what the machine list answers next.
    QJsonObject* machine(const QString& key)
    {
        for (QJsonObject& row : machines)
            if (row.value(QStringLiteral("id")).toString() == key) return &row;
        return nullptr;
    }
};

SimResponse machineViewsRefused(const QString& error, int status = 400)
{
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}}, status);
}

// Derives the code from the ticket number alone, so the same number gives the same code on each
// run. For n = 1 the product is 2654435761, whose remainder by 32 is 17, giving T; the next value
// is 82951117 + 7 = 82951124, remainder 20, giving W.
QString machineViewsShortCode(int n)
{
    // Eight characters of capitals and digits, different for every ticket.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    quint32 value = quint32(n) * 2654435761u;
    for (int i = 0; i < 8; ++i) {
        // The 32 must equal the alphabet's length; I, O, 0 and 1 are absent from it.
        code.append(QLatin1Char(alphabet[value % 32]));
        value = value / 32 + quint32(n * 7 + i * 13);
    }
    return code;
}

QJsonObject machineViewsConnectionState(const QJsonObject& row)
{
    QJsonObject state{{QStringLiteral("key"), row.value(QStringLiteral("id"))},
                      {QStringLiteral("disconnected"), row.value(QStringLiteral("disconnected")).toBool()}};
    if (row.contains(QStringLiteral("disconnectedAt"))) state.insert(QStringLiteral("disconnectedAt"), row.value(QStringLiteral("disconnectedAt")));
    return state;
}

// The key is captured by value and fixed into the paths. Removing a machine doesn't unregister its
// routes, so the handlers look the row up themselves and answer 404 once it is gone.
void installMachineRoutes(HomeServer& server, const DemoSignedIn& signedIn, const std::shared_ptr<MachineViewsState>& state,
                          const QString& key)
{
    const QString base = QStringLiteral("/api/home/machines/") + key;
    const QJsonArray searchRows = DemoFleet::fixture(QStringLiteral("session-search")).value(QStringLiteral("sessions")).toArray();

    server.route("GET", base + QStringLiteral("/sessions"), signedIn([state, key, searchRows](const SimRequest&) {
        if (!state->machine(key)) return machineViewsRefused(QStringLiteral("No such computer."), 404);
        QJsonArray sessions;
        for (const QJsonValue& value : searchRows) {
            const QJsonObject row = value.toObject();
            if (row.value(QStringLiteral("machine")).toString() != key) continue;
            sessions.append(QJsonObject{{QStringLiteral("machine"), key},
                                        {QStringLiteral("cli"), row.value(QStringLiteral("cli"))},
                                        {QStringLiteral("id"), row.value(QStringLiteral("id"))},
                                        {QStringLiteral("title"), row.value(QStringLiteral("title"))}});
        }
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("sessions"), sessions}});
    }));

    server.route("DELETE", base, signedIn([state, key](const SimRequest&) {
        if (key == QLatin1String("server")) return machineViewsRefused(QStringLiteral("The home server cannot be removed."));
        const QJsonObject* row = state->machine(key);
        if (!row) return machineViewsRefused(QStringLiteral("No such computer."), 404);
        // Must be read before the removal below, which leaves row dangling.
        const bool windows = row->value(QStringLiteral("os")).toString() == QLatin1String("windows");
        state->machines.removeIf([&key](const QJsonObject& m) { return m.value(QStringLiteral("id")).toString() == key; });
        QJsonObject answer{{QStringLiteral("ok"), true}, {QStringLiteral("pcCleaned"), !windows}};
        if (windows) answer.insert(QStringLiteral("tailscaleFollowUp"), QStringLiteral("manual_approval"));
        return SimResponse::json(answer);
    }));

    server.route("POST", base + QStringLiteral("/connection"), signedIn([state, key](const SimRequest& request) {
        const QJsonValue connected = request.json().toObject().value(QStringLiteral("connected"));
        if (!connected.isBool()) return machineViewsRefused(QStringLiteral("Expected {\"connected\": true or false}."));
        if (key == QLatin1String("server")) return machineViewsRefused(QStringLiteral("The home server is always connected."));
        QJsonObject* row = state->machine(key);
        if (!row) return machineViewsRefused(QStringLiteral("No such computer."), 404);
        // The row stores the opposite of what the request says: {"connected": false} sets
        // disconnected to true and stamps the time, while true clears the stamp. The online field
        // isn't changed.
        row->insert(QStringLiteral("disconnected"), !connected.toBool());
        if (connected.toBool()) row->remove(QStringLiteral("disconnectedAt"));
        else row->insert(QStringLiteral("disconnectedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("machine"), machineViewsConnectionState(*row)}});
    }));

    // Simulates a restart by counting calls. With a count of 2 an offline machine answers
    // restarting twice and online on the third call; after that the online check returns first and
    // the counter is no longer read.
    server.route("POST", base + QStringLiteral("/reconnect"), signedIn([state, key](const SimRequest&) {
        QJsonObject* row = state->machine(key);
        if (!row) return machineViewsRefused(QStringLiteral("No such computer."), 404);
        if (row->value(QStringLiteral("online")).toBool())
            return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("state"), QStringLiteral("online")}});
        // operator[] inserts a zero for a machine without a fixture count, so such a machine goes
        // online on its first reconnect.
        int& left = state->restarts[key];
        if (left > 0) {
            --left;
            return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                 {QStringLiteral("state"), QStringLiteral("restarting")},
                                                 {QStringLiteral("reason"), QStringLiteral("Tolvane is restarting the connection.")}});
        }
        // Written to the shared row so that the machine list shows the machine online too, without
        // its old offline reason.
        row->insert(QStringLiteral("online"), true);
        row->remove(QStringLiteral("offlineReason"));
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("state"), QStringLiteral("online")}});
    }));
}

} // namespace

// Returns nullopt, not an empty string, when the machine has no reason. Before installation the
// property is unset, toMap gives an empty map and the result is nullopt as well.
std::optional<QString> machineViewsHelperReason(const HomeServer& server, const QString& machine)
{
    const QVariantMap reasons = server.property(kHelperReasons).toMap();
    if (!reasons.contains(machine)) return std::nullopt;
    return reasons.value(machine).toString();
}

// Order matters: the machine rows must be loaded before the per-machine routes are registered,
// because those are made from the list as it stands at that moment.
void installMachineViewsDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    auto state = std::make_shared<MachineViewsState>();
    for (const QJsonValue& row : DemoFleet::fixture(QStringLiteral("machines")).value(QStringLiteral("machines")).toArray())
        state->machines.append(row.toObject());
    const QJsonObject extra = DemoFleet::fixture(QStringLiteral("machines/extra-machines"));
    for (const QJsonValue& row : extra.value(QStringLiteral("machines")).toArray()) state->machines.append(row.toObject());
    server.setProperty(kHelperReasons, extra.value(QStringLiteral("helperReasons")).toObject().toVariantMap());
    const QJsonObject restarts = extra.value(QStringLiteral("reconnectRestarts")).toObject();
    for (auto it = restarts.begin(); it != restarts.end(); ++it) state->restarts.insert(it.key(), it.value().toInt());

    server.route("GET", QStringLiteral("/api/home/machines"), signedIn([state](const SimRequest&) {
        QJsonArray rows;
        for (const QJsonObject& row : std::as_const(state->machines)) rows.append(row);
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("machines"), rows}});
    }));
    for (const QJsonObject& row : std::as_const(state->machines))
        installMachineRoutes(server, signedIn, state, row.value(QStringLiteral("id")).toString());

    // The health list follows the machine list: the fleet's and the extra machines' rows, less removed ones.
    QJsonArray healthRows = DemoFleet::fixture(QStringLiteral("health")).value(QStringLiteral("machines")).toArray();
    for (const QJsonValue& row : extra.value(QStringLiteral("health")).toArray()) healthRows.append(row);
    // Filters at request time, so a removed machine leaves the health list without its health row
    // being deleted. The rows' contents stay as loaded.
    server.route("GET", QStringLiteral("/api/home/health"), signedIn([state, healthRows](const SimRequest&) {
        QJsonArray rows;
        for (const QJsonValue& row : healthRows)
            if (state->machine(row.toObject().value(QStringLiteral("machine")).toString())) rows.append(row);
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("machines"), rows}});
    }));

    server.route("POST", QStringLiteral("/api/home/machines/setup-ticket"), signedIn([state](const SimRequest& request) {
        const QJsonValue name = request.json().toObject().value(QStringLiteral("name"));
        if (!name.isString() || name.toString().trimmed().isEmpty())
            return machineViewsRefused(QStringLiteral("A computer name is required."));
        // The counter only goes up, so ticket names aren't reused during a run: ticket-1, ticket-2
        // and so on.
        const int n = state->nextTicket++;
        SetupTicket ticket{name.toString(), QStringLiteral("ticket-%1").arg(n), 0};
        const QString code = machineViewsShortCode(n);
        // Keyed by short code, because the status route is asked by code. The QR route gets the
        // ticket instead and has to search the values.
        state->tickets.insert(code, ticket);
        return SimResponse::json(QJsonObject{
            {QStringLiteral("ok"), true},
            {QStringLiteral("ticket"), ticket.ticket},
            {QStringLiteral("shortCode"), code},
            {QStringLiteral("addUrl"), QStringLiteral("https://tolvane.example/add/%1?ref=demo&os=mac").arg(ticket.ticket)}});
    }));

    server.route("POST", QStringLiteral("/api/home/machines/setup-ticket-qr"), signedIn([state](const SimRequest& request) {
        const QString ticket = request.json().toObject().value(QStringLiteral("ticket")).toString();
        bool known = false;
        for (const SetupTicket& t : std::as_const(state->tickets)) known = known || t.ticket == ticket;
        if (!known) return machineViewsRefused(QStringLiteral("No such setup ticket."), 404);
        return SimResponse::text("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 21 21\"><rect width=\"7\" height=\"7\"/></svg>",
                                 200, "image/svg+xml");
    }));

    server.route("POST", QStringLiteral("/api/home/machines/setup-ticket-status"), signedIn([state](const SimRequest& request) {
        const QString code = request.json().toObject().value(QStringLiteral("shortCode")).toString();
        auto it = state->tickets.find(code);
        if (it == state->tickets.end()) return machineViewsRefused(QStringLiteral("Unknown setup code."));
        // Counted before the answer is chosen, so the first read gives waiting, the second
        // provisioning and the third done. Reading therefore changes state: two clients polling
        // one code move it along together.
        ++it->reads;
        QString answer = QStringLiteral("waiting");
        // Tested first, so an expired ticket stays expired however often it is read. The match is
        // case-sensitive and on the start of the name.
        if (it->name.startsWith(QLatin1String("Expired"))) answer = QStringLiteral("expired");
        else if (it->reads >= 3) answer = QStringLiteral("done");
        else if (it->reads == 2) answer = QStringLiteral("provisioning");
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("state"), answer}, {QStringLiteral("name"), it->name}});
    }));

    // The repair route needs the server itself to reach the property. A plain pointer is kept, so
    // the server must outlive the handler.
    HomeServer* host = &server;
    server.route("POST", QStringLiteral("/api/home/machines/repair-helper"), signedIn([state, host](const SimRequest& request) {
        const QString machine = request.queryValue(QStringLiteral("machine"));
        if (!state->machine(machine)) return machineViewsRefused(QStringLiteral("No such computer."), 404);
        // toMap returns a copy, so the changed map has to be set again. Removing a machine with no
        // reason does nothing, and a repeated repair still answers ok.
        QVariantMap reasons = host->property(kHelperReasons).toMap();
        reasons.remove(machine);
        host->setProperty(kHelperReasons, reasons);
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("health"), QJsonObject{{QStringLiteral("ok"), true}}}});
    }));

    server.route("POST", QStringLiteral("/api/home/machines/rescan-clis"), signedIn([state](const SimRequest& request) {
        const QString machine = request.json().toObject().value(QStringLiteral("machine")).toString();
        const QJsonObject* row = state->machine(machine);
        if (!row) return machineViewsRefused(QStringLiteral("No such computer."));
        // Answers with the CLIs already in the row; nothing is scanned and the row isn't changed.
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("found"), row->value(QStringLiteral("installedClis"))}});
    }));

    server.route("GET", QStringLiteral("/api/home/machine-display"), signedIn([state](const SimRequest&) {
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("machines"), state->display}});
    }));
    // Replaces the whole map; entries left out of the request are lost and an empty object clears
    // it.
    server.route("PUT", QStringLiteral("/api/home/machine-display"), signedIn([state](const SimRequest& request) {
        const QJsonValue machines = request.json().toObject().value(QStringLiteral("machines"));
        if (!machines.isObject()) return machineViewsRefused(QStringLiteral("Expected {\"machines\": {...}}."));
        const QJsonObject entries = machines.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            // An entry that isn't an object converts to an empty one and fails the check. Empty
            // strings pass, and the keys aren't compared with the machine list.
            const QJsonObject entry = it.value().toObject();
            if (!entry.value(QStringLiteral("name")).isString() || !entry.value(QStringLiteral("icon")).isString())
                return machineViewsRefused(QStringLiteral("Every machine needs a name and an icon."));
        }
        // Assigned only after the loop has accepted all entries, so a refused request leaves the
        // former map whole.
        state->display = entries;
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("machines"), state->display}});
    }));
}

} // namespace tolvane::homesim
