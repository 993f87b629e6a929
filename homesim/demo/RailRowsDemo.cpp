/*
 * Plays out a small script of CLI sessions that restart, update and come back one by one, so the
 * continuity routes have something that changes to report. The clock is the status route: nothing
 * moves with time, and each GET of it takes the restore and the pending restarts one read further.
 * The POST routes only leave marks in one shared state, in its sets and flags or in its stored
 * rows, and the next status read turns those marks into what the client sees. History is a
 * separate fixture that the actions don't touch.
 */
#include "homesim/demo/RailRowsDemo.h"

#include "homesim/DemoFleet.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <optional>

#include <memory>

namespace tolvane::homesim {

namespace {

/// The scripted restore: every second status read brings one more session back.
struct ContinuityDemoState {
    QJsonArray rows;            // the fixture's rows, changed by the actions
    QJsonObject restore;        // the restoring machine and its sessions
    int restoreReads = 0;       // status reads since the restore began
    // Keys from demoRowKey. The dismiss route adds them and nothing takes them out, so a dismissed
    // row stays hidden for the life of this state.
    QSet<QString> dismissed;
    // An entry that has reached 0 is kept, since it is what makes the row show as updated from
    // then on.
    QHash<QString, int> restarting; // row key to the status reads left before "updated"
    // Set by a restore request for the restoring machine; after that the fixture's failures show
    // as restored.
    bool retried = false;
};

// Joins the three identity fields into one text, such as "server|codex|42". It works on a request
// body as well as on a row, which is how an action finds the row it names. The bars keep
// neighbouring fields apart, so "ab" and "c" don't give the same key as "a" and "bc".
QString demoRowKey(const QJsonObject& row)
{
    return row.value(QStringLiteral("machine")).toString() + QLatin1Char('|') + row.value(QStringLiteral("cli")).toString() +
        QLatin1Char('|') + row.value(QStringLiteral("id")).toString();
}

// Gives refusals one shape, so a client can read "error" whatever the status: 400 for a malformed
// request, 404 for an unknown session, 409 for a session with no update waiting.
SimResponse demoRefused(int status, const QString& error)
{
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}}, status);
}

/// The restore rows as the read `read` (1 = first) shows them.
QJsonArray restoreRows(const ContinuityDemoState& state, int read, QJsonObject& machine)
{
    const QJsonArray sessions = state.restore.value(QStringLiteral("sessions")).toArray();
    const QJsonObject failed = state.restore.value(QStringLiteral("failed")).toObject();
    const int total = int(sessions.size());
    // Integer division holds each count for two reads: reads 1 and 2 give 0, reads 3 and 4 give 1.
    // With three sessions, read 7 gives 3 and "restoring" turns false; std::min keeps later reads
    // at the total.
    const int done = std::min((read - 1) / 2, total); // one session every second read
    // These counts are taken before dismissed rows are filtered out, so dismissing a session
    // doesn't change the progress shown.
    machine = QJsonObject{{QStringLiteral("machine"), state.restore.value(QStringLiteral("machine"))},
                          {QStringLiteral("restoring"), done < total},
                          {QStringLiteral("total"), total},
                          {QStringLiteral("done"), done},
                          {QStringLiteral("restoreEnabled"), true}};
    QJsonArray out;
    for (int i = 0; i < total; ++i) {
        QJsonObject row = sessions.at(i).toObject();
        const QString id = row.value(QStringLiteral("id")).toString();
        if (i >= done) {
            row.insert(QStringLiteral("state"), QStringLiteral("reconnecting"));
        } else if (failed.contains(id) && !state.retried) {
            const QJsonObject why = failed.value(id).toObject();
            row.insert(QStringLiteral("state"), QStringLiteral("failed"));
            // Copied after "state" is set, so a "state" among the fixture's fields would replace
            // "failed".
            for (auto it = why.begin(); it != why.end(); ++it) row.insert(it.key(), it.value());
        } else {
            row.insert(QStringLiteral("state"), QStringLiteral("restored"));
        }
        out.append(row);
    }
    return out;
}

// Builds one answer and moves the script on by one read, so clients polling the same server share
// its progress. Stored rows come first, then the restoring machine's sessions.
QJsonObject statusAnswer(ContinuityDemoState& state)
{
    ++state.restoreReads;
    QJsonObject machine;
    QJsonArray sessions;
    for (const QJsonValue& v : std::as_const(state.rows)) {
        QJsonObject row = v.toObject();
        const QString key = demoRowKey(row);
        // Skipping here, ahead of the restart count, means a dismissed row's count stands still.
        if (state.dismissed.contains(key)) continue;
        if (auto it = state.restarting.find(key); it != state.restarting.end()) {
            // restart-now stores 2: the next two reads take it to 1 and then 0 and still show
            // "restarting"; the third finds 0 and shows "updated".
            if (*it > 0) {
                --*it;
                row.insert(QStringLiteral("queueState"), QStringLiteral("restarting"));
            } else {
                // Replaces the copy in this answer, not the stored row. Carrying over just the
                // identity and the target version keeps old queue and waiting fields from showing
                // beside "updated".
                row = QJsonObject{{QStringLiteral("machine"), row.value(QStringLiteral("machine"))},
                                  {QStringLiteral("cli"), row.value(QStringLiteral("cli"))},
                                  {QStringLiteral("id"), row.value(QStringLiteral("id"))},
                                  {QStringLiteral("state"), QStringLiteral("updated")},
                                  {QStringLiteral("toVersion"), row.value(QStringLiteral("toVersion"))}};
            }
        }
        sessions.append(row);
    }
    // The call runs once, before the first pass, and also fills machine, which the answer below
    // needs.
    for (const QJsonValue& v : restoreRows(state, state.restoreReads, machine)) {
        if (state.dismissed.contains(demoRowKey(v.toObject()))) continue;
        sessions.append(v);
    }
    return QJsonObject{{QStringLiteral("now"), QStringLiteral("2025-03-02T08:00:00Z")},
                       {QStringLiteral("machines"), QJsonArray{machine}},
                       {QStringLiteral("sessions"), sessions}};
}

/// The body's "machine", "cli" and "id" as text, or an error.
std::optional<QString> demoIdentityError(const QJsonObject& body)
{
    // The first field that is absent or not text is the one reported; empty text passes. Callers
    // check this before demoRowKey, which would quietly read a missing field as empty text.
    for (const char* key : {"machine", "cli", "id"})
        if (!body.value(QString::fromLatin1(key)).isString())
            return QStringLiteral("Expected text in \"%1\"").arg(QString::fromLatin1(key));
    return std::nullopt;
}

} // namespace

void installRailRowsDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard)
{
    // The handlers outlive this call, so they hold the state through a shared pointer. Each call
    // of the function starts a script of its own.
    auto state = std::make_shared<ContinuityDemoState>();
    state->rows = DemoFleet::fixture(QStringLiteral("rail-rows/continuity-status")).value(QStringLiteral("sessions")).toArray();
    state->restore = DemoFleet::fixture(QStringLiteral("rail-rows/continuity-restore"));
    const QJsonObject history = DemoFleet::fixture(QStringLiteral("rail-rows/continuity-history"));

    server.route("GET", QStringLiteral("/api/home/continuity/status"),
                 guard([state](const SimRequest&) { return SimResponse::json(statusAnswer(*state)); }));
    server.route("POST", QStringLiteral("/api/home/continuity/dismiss"), guard([state](const SimRequest& r) {
                     const QJsonObject body = r.json().toObject();
                     if (const auto error = demoIdentityError(body)) return demoRefused(400, *error);
                     // The key isn't looked up in the rows, so an unknown session is accepted too,
                     // and a repeat changes nothing.
                     state->dismissed.insert(demoRowKey(body));
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
                 }));
    server.route("POST", QStringLiteral("/api/home/continuity/restore"), guard([state](const SimRequest& r) {
                     const QJsonObject body = r.json().toObject();
                     if (!body.value(QStringLiteral("machine")).isString())
                         return demoRefused(400, QStringLiteral("Expected text in \"machine\""));
                     // Another machine gets the same answer but changes nothing. The read count is
                     // left alone, so the restore carries on from where it was.
                     if (body.value(QStringLiteral("machine")).toString() ==
                         state->restore.value(QStringLiteral("machine")).toString())
                         state->retried = true;
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("started"), true}});
                 }));
    server.route("POST", QStringLiteral("/api/home/continuity/updates/restart-now"), guard([state](const SimRequest& r) {
                     const QJsonObject body = r.json().toObject();
                     if (const auto error = demoIdentityError(body)) return demoRefused(400, *error);
                     const QString key = demoRowKey(body);
                     for (const QJsonValue& v : std::as_const(state->rows)) {
                         const QJsonObject row = v.toObject();
                         if (demoRowKey(row) != key) continue;
                         if (row.value(QStringLiteral("state")).toString() != QLatin1String("update_pending"))
                             return demoRefused(409, QStringLiteral("That session has no update waiting."));
                         // The stored row keeps "update_pending" during the restart, so asking
                         // again puts the count back to 2.
                         state->restarting.insert(key, 2);
                         QJsonObject answer{{QStringLiteral("ok"), true}, {QStringLiteral("state"), QStringLiteral("restarting")}};
                         if (row.contains(QStringLiteral("toVersion"))) answer.insert(QStringLiteral("toVersion"), row.value(QStringLiteral("toVersion")));
                         return SimResponse::json(answer);
                     }
                     return demoRefused(404, QStringLiteral("No such session."));
                 }));
    // The common part of the cancel and auto routes: checks the identity, finds the row and lets
    // `change` edit it.
    const auto changeRow = [state](const SimRequest& r, const std::function<void(QJsonObject&)>& change) {
        const QJsonObject body = r.json().toObject();
        if (const auto error = demoIdentityError(body)) return demoRefused(400, *error);
        const QString key = demoRowKey(body);
        for (qsizetype i = 0; i < state->rows.size(); ++i) {
            QJsonObject row = state->rows.at(i).toObject();
            if (demoRowKey(row) != key) continue;
            change(row);
            // toObject gave a copy, so without this the change would be lost.
            state->rows.replace(i, row);
            return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
        }
        return demoRefused(404, QStringLiteral("No such session."));
    };
    server.route("POST", QStringLiteral("/api/home/continuity/updates/cancel"), guard([changeRow](const SimRequest& r) {
                     // "state" is left as it is, so a session with an update waiting can still be
                     // restarted afterwards.
                     return changeRow(r, [](QJsonObject& row) {
                         row.insert(QStringLiteral("manualQueued"), false);
                         row.remove(QStringLiteral("queueState"));
                         row.remove(QStringLiteral("waitReason"));
                     });
                 }));
    server.route("POST", QStringLiteral("/api/home/continuity/updates/auto"), guard([changeRow](const SimRequest& r) {
                     const QJsonValue on = r.json().toObject().value(QStringLiteral("auto"));
                     // Checked before the identity, so a body that lacks both is told about
                     // "auto".
                     if (!on.isBool()) return demoRefused(400, QStringLiteral("Expected true or false in \"auto\""));
                     return changeRow(r, [on](QJsonObject& row) { row.insert(QStringLiteral("auto"), on); });
                 }));
    server.route("GET", QStringLiteral("/api/home/continuity/history"), guard([history](const SimRequest& r) {
                     bool ok = false;
                     const int limit = r.queryValue(QStringLiteral("limit")).toInt(&ok);
                     if (!ok) return demoRefused(400, QStringLiteral("Expected a number in \"limit\""));
                     // Trims from the end, so the fixture's first events stay: of five events, a
                     // limit of 2 keeps the first two. A negative limit counts as 0 and gives an
                     // empty list.
                     QJsonArray events = history.value(QStringLiteral("events")).toArray();
                     while (events.size() > std::max(0, limit)) events.removeLast();
                     return SimResponse::json(QJsonObject{{QStringLiteral("events"), events}});
                 }));
}

} // namespace tolvane::homesim
