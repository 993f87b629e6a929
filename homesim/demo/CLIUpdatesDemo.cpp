/*
 * Answers the demo home server's requests for CLI updates, the daily schedule and subscription
 * sign-ins from fixtures and counters, with no real installs. installCLIUpdatesDemo loads the
 * fixtures into one state object that the route handlers share. Progress moves by status reads,
 * not by a clock: a poll raises the read count of its run or login, and the answer is built from
 * that count. A run that finishes writes its new versions to a property on the server, where later
 * runs and installedVersion find them. The automatic-update setting lives in a second server
 * property, so it can be stored before the routes are installed.
 */
#include "homesim/demo/CLIUpdatesDemo.h"

#include "homesim/demo/CLIRescan.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <memory>

namespace tolvane::homesim {

namespace {

// Keys of properties on the HomeServer itself. Values kept there can be reached with nothing but
// the server at hand, unlike CLIUpdatesDemoState, which is held by the route handlers.
constexpr const char* kDemoVersions = "demoCLIVersions";
constexpr const char* kDemoAutoUpdate = "demoCliAutoUpdate";

// One update operation, stored under its id. A run holds no results: they are derived from the
// read count and the request on each answer, unless `fixed` is set.
struct UpdateRun {
    QString startedAt;
    // Raised by each status read before the answer is built; the POST that starts the run answers
    // with 0.
    int reads = 0;
    // True when the request named machines or CLIs; false selects the scripted whole-fleet update.
    bool targeted = false;
    QStringList machines;
    QStringList clis;
    // Set once the finished run's versions are stored, so that further reads of the same run do
    // not store them again.
    bool applied = false;
    std::optional<QJsonObject> fixed; // a finished operation kept as it is
};

// One sign-in attempt. Its ending is fixed when the login starts and is revealed by the second
// status read.
struct SubscriptionLogin {
    QString machine;
    int reads = 0;
    QString ending; // "signed_in", "expired" or "error"
};

// Shared by the route handlers through a shared_ptr, so it lives as long as a handler still holds
// it.
struct CLIUpdatesDemoState {
    QJsonObject latest;
    QJsonObject script;
    QJsonArray fleet; // the sign-in matrix's targets {machine, cli, version}
    QHash<QString, UpdateRun> runs;
    int runNowCalls = 0;
    // Signed-in flag per machine; a machine without an entry counts as signed out.
    QHash<QString, bool> subscribed;
    // Logins started per machine, which decides how a scripted machine's next login ends.
    QHash<QString, int> loginsStarted;
    QHash<QString, SubscriptionLogin> logins;
};

// Builds one CLI's entry in a machine's results. An absent version or detail leaves its key out
// instead of sending null or an empty string.
QJsonObject updatesResult(const QString& cli, const QString& status, std::optional<QString> before, std::optional<QString> after,
                          std::optional<QString> detail = std::nullopt)
{
    QJsonObject r{{QStringLiteral("cli"), cli}, {QStringLiteral("status"), status}};
    if (before) r.insert(QStringLiteral("before"), *before);
    if (after) r.insert(QStringLiteral("after"), *after);
    if (detail) r.insert(QStringLiteral("detail"), *detail);
    return r;
}

// Keeps a missing or non-string value apart from an empty string, which toString() alone would not
// do.
std::optional<QString> updatesText(const QJsonValue& value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

/// The whole fleet's update after `reads` status reads: each machine waits,
/// then runs, then reports; the run ends "complete_with_errors" on the fourth
/// read (the Windows lab's codex update fails).
QJsonArray updatesEverything(int reads, bool& done)
{
    // The same threshold as the last machine's reportsAt below; the two have to change together,
    // or the run would end before that machine reports.
    done = reads >= 4;
    struct Machine {
        const char* key;
        const char* name;
        // The read count at which this machine turns "complete"; it is "running" on the read just
        // before and "waiting" earlier.
        int reportsAt;
        QJsonArray results;
    };
    const QList<Machine> fleet{
        {"server", "Home server", 2,
         QJsonArray{updatesResult(QStringLiteral("claude"), QStringLiteral("updated"), QStringLiteral("2.1.4"), QStringLiteral("2.1.5")),
                    updatesResult(QStringLiteral("codex"), QStringLiteral("updated"), QStringLiteral("0.61.0"), QStringLiteral("0.62.0"))}},
        {"workstation", "Workstation", 3,
         QJsonArray{updatesResult(QStringLiteral("claude"), QStringLiteral("updated"), QStringLiteral("2.1.3"), QStringLiteral("2.1.5")),
                    updatesResult(QStringLiteral("gemini"), QStringLiteral("missing"), std::nullopt, std::nullopt, QStringLiteral("not installed"))}},
        {"win-lab", "Windows lab", 4,
         QJsonArray{updatesResult(QStringLiteral("codex"), QStringLiteral("failed"), QStringLiteral("0.60.2"), std::nullopt,
                                  QStringLiteral("npm exited with code 1: EBUSY"))}},
    };
    QJsonArray machines;
    for (const Machine& m : fleet) {
        const bool reported = reads >= m.reportsAt;
        // With reportsAt 3, reads 0 and 1 give "waiting", read 2 gives "running" because 2 + 1 >=
        // 3, and read 3 onwards gives "complete".
        const QString state = reported ? QStringLiteral("complete") : (reads + 1 >= m.reportsAt ? QStringLiteral("running") : QStringLiteral("waiting"));
        machines.append(QJsonObject{{QStringLiteral("key"), QString::fromLatin1(m.key)},
                                    {QStringLiteral("machine"), QString::fromLatin1(m.name)},
                                    {QStringLiteral("state"), state},
                                    {QStringLiteral("results"), reported ? m.results : QJsonArray()}});
    }
    return machines;
}

// Finds the version a CLI has now: one stored by an earlier demo update wins over the fleet
// fixture, so a second update starts from the result of the first. No match in either means the
// CLI is not installed on that machine.
std::optional<QString> updatesInstalled(const HomeServer& server, const CLIUpdatesDemoState& s, const QString& machine, const QString& cli)
{
    if (const auto overridden = CLIUpdatesDemo::installedVersion(server, machine, cli)) return overridden;
    for (const QJsonValue& v : s.fleet) {
        const QJsonObject t = v.toObject();
        if (t.value(QStringLiteral("machine")).toString() == machine && t.value(QStringLiteral("cli")).toString() == cli)
            return t.value(QStringLiteral("version")).toString();
    }
    return std::nullopt;
}

/// Some CLIs on some machines, "running" for the scripted reads.
QJsonArray updatesTargeted(const HomeServer& server, const CLIUpdatesDemoState& s, const UpdateRun& run, bool& done)
{
    // With the default of 2, the POST answer (0 reads) and the first poll say "running", and the
    // second poll is finished. All machines of a targeted run finish on the same read.
    done = run.reads >= s.script.value(QStringLiteral("runningReads")).toInt(2);
    const QJsonObject failures = s.script.value(QStringLiteral("failures")).toObject();
    const QJsonObject machineErrors = s.script.value(QStringLiteral("machineErrors")).toObject();
    // A request that names CLIs but no machine means the home server.
    const QStringList machines = run.machines.isEmpty() ? QStringList{QStringLiteral("server")} : run.machines;
    QJsonArray out;
    for (const QString& machine : machines) {
        QJsonObject m{{QStringLiteral("key"), machine}, {QStringLiteral("machine"), machine}};
        if (!done) {
            m.insert(QStringLiteral("state"), QStringLiteral("running"));
            m.insert(QStringLiteral("results"), QJsonArray());
            out.append(m);
            continue;
        }
        // A machine error replaces the CLI results altogether, so it is tested before any CLI is
        // looked at. The "error" key set here is what makes updatesOperation end the run with
        // errors.
        if (machineErrors.contains(machine)) {
            m.insert(QStringLiteral("state"), QStringLiteral("failed"));
            m.insert(QStringLiteral("error"), machineErrors.value(machine).toString());
            m.insert(QStringLiteral("results"), QJsonArray());
            out.append(m);
            continue;
        }
        QJsonArray results;
        for (const QString& cli : run.clis) {
            const std::optional<QString> installed = updatesInstalled(server, s, machine, cli);
            const QString key = machine + QLatin1Char('/') + cli;
            // Stays empty when the fixture has no text for this CLI's newest version, and the CLI
            // is then reported as "latest" below.
            const std::optional<QString> latest =
                updatesText(s.latest.value(QStringLiteral("clis")).toObject().value(cli).toObject().value(QStringLiteral("latest")));
            // The order of the tests matters: a CLI that is not installed is "missing" even if a
            // failure is scripted for it, and a scripted failure wins over the version comparison.
            // Versions are compared as text for equality, not ranked: installed 0.61.0 against
            // newest 0.62.0 gives "updated" with both versions, while 0.62.0 against 0.62.0 gives
            // "latest".
            if (!installed) results.append(updatesResult(cli, QStringLiteral("missing"), std::nullopt, std::nullopt, QStringLiteral("not installed")));
            else if (failures.contains(key)) results.append(updatesResult(cli, QStringLiteral("failed"), installed, std::nullopt, failures.value(key).toString()));
            else if (!latest || *latest == *installed) results.append(updatesResult(cli, QStringLiteral("latest"), installed, installed));
            else results.append(updatesResult(cli, QStringLiteral("updated"), installed, latest));
        }
        m.insert(QStringLiteral("state"), QStringLiteral("complete"));
        m.insert(QStringLiteral("results"), results);
        out.append(m);
    }
    return out;
}

// Builds the answer for one operation and, on the read that finishes it, stores the updated
// versions on the server. It does not count the read itself; the GET handler does so beforehand.
// The id must already be in `runs`, because operator[] would otherwise create an empty run for it.
QJsonObject updatesOperation(HomeServer& server, CLIUpdatesDemoState& s, const QString& id)
{
    // This reference is used until the end of the function, so nothing called from here may insert
    // into `runs`: growing the hash can move its entries.
    UpdateRun& run = s.runs[id];
    if (run.fixed) return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("operation"), *run.fixed}};
    bool done = false;
    const QJsonArray machines = run.targeted ? updatesTargeted(server, s, run, done) : updatesEverything(run.reads, done);
    bool failed = false;
    // One pass serves two purposes: it looks for a machine error or a failed CLI, which decides
    // the final state, and it collects the versions to store.
    for (const QJsonValue& v : machines) {
        const QJsonObject m = v.toObject();
        if (m.contains(QStringLiteral("error"))) failed = true;
        for (const QJsonValue& r : m.value(QStringLiteral("results")).toArray()) {
            const QJsonObject result = r.toObject();
            const QString status = result.value(QStringLiteral("status")).toString();
            if (status == QLatin1String("failed")) failed = true;
            // A finished update shows in the sign-in matrix.
            if (done && !run.applied && status == QLatin1String("updated")) {
                // toMap() returns a copy, so the changed map has to be set back on the server. The
                // key has the "machine/cli" form that installedVersion looks up, for example
                // "workstation/claude" with the value "2.1.5". In a whole-fleet run that machine
                // reports on read 3, but its version is stored on read 4, when the run is done.
                QVariantMap versions = server.property(kDemoVersions).toMap();
                versions.insert(m.value(QStringLiteral("key")).toString() + QLatin1Char('/') + result.value(QStringLiteral("cli")).toString(),
                                result.value(QStringLiteral("after")).toString());
                server.setProperty(kDemoVersions, versions);
            }
        }
    }
    // Set after the loops, not inside them: a run can update several CLIs, and setting it at the
    // first one would keep the others from being stored.
    if (done) run.applied = true;
    QJsonObject op{{QStringLiteral("id"), id},
                   {QStringLiteral("state"), !done ? QStringLiteral("running") : (failed ? QStringLiteral("complete_with_errors") : QStringLiteral("complete"))},
                   {QStringLiteral("startedAt"), run.startedAt},
                   {QStringLiteral("machines"), machines}};
    if (done) op.insert(QStringLiteral("completedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("operation"), op}};
}

// Anything that is not an array gives an empty list, and entries that are not strings are dropped.
// An empty list counts as "not named" when the update request is read.
QStringList updatesList(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        if (v.isString()) out.append(v.toString());
    return out;
}

/// The next time the clock in New York reads `hour`:00.
QString updatesNextRun(int hour)
{
    const QTimeZone eastern(QByteArrayLiteral("America/New_York"));
    const QDateTime now = QDateTime::currentDateTimeUtc().toTimeZone(eastern);
    // The time is built from a date and an hour in the New York zone, and tomorrow's run from the
    // next date. Adding 24 hours instead would shift the hour when daylight saving time begins or
    // ends.
    QDateTime next(now.date(), QTime(hour, 0), eastern);
    // At exactly the set hour the run counts as past: with hour 4, a request at 04:00:00.000 gets
    // tomorrow's 04:00.
    if (next <= now) next = QDateTime(now.date().addDays(1), QTime(hour, 0), eastern);
    return next.toUTC().toString(Qt::ISODate);
}

QJsonObject updatesSchedule(const HomeServer& server, const CLIUpdatesDemoState& s)
{
    const QVariantMap setting = server.property(kDemoAutoUpdate).toMap();
    const bool enabled = setting.value(QStringLiteral("enabled")).toBool();
    // The hour defaults to 4 and is held within 0 to 23, since QTime is invalid outside that
    // range; a stored 30 becomes 23.
    const int hour = qBound(0, setting.value(QStringLiteral("hour"), 4).toInt(), 23);
    const QJsonObject last = s.script.value(QStringLiteral("lastRun")).toObject();
    // Counted back from the moment of the request, so the last run always looks equally old, seven
    // hours unless the fixture says otherwise.
    const QString at = QDateTime::currentDateTimeUtc().addSecs(-3600 * last.value(QStringLiteral("hoursAgo")).toInt(7)).toString(Qt::ISODate);
    QJsonObject o{{QStringLiteral("ok"), true},
                  {QStringLiteral("enabled"), enabled},
                  {QStringLiteral("hour"), hour},
                  {QStringLiteral("timeZone"), QStringLiteral("America/New_York")},
                  {QStringLiteral("nextRunAt"), updatesNextRun(hour)},
                  {QStringLiteral("lastRun"), QJsonObject{{QStringLiteral("at"), at},
                                                          {QStringLiteral("operationId"), last.value(QStringLiteral("operationId"))},
                                                          {QStringLiteral("outcome"), last.value(QStringLiteral("outcome"))},
                                                          {QStringLiteral("summary"), last.value(QStringLiteral("summary"))}}}};
    return o;
}

// The prefix plus the first eight hex digits of a random UUID, short enough to read in a query
// string.
QString updatesNewID()
{
    return QStringLiteral("update-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

} // namespace

namespace CLIUpdatesDemo {

// An unset property reads as an empty map, so before the first finished update this returns
// nullopt for every CLI.
std::optional<QString> installedVersion(const HomeServer& server, const QString& machine, const QString& cli)
{
    const QVariant v = server.property(kDemoVersions).toMap().value(machine + QLatin1Char('/') + cli);
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

// Replaces the whole stored setting; a key left out of `setting` falls back to the defaults in
// updatesSchedule.
void setAutoUpdate(HomeServer& server, const QJsonObject& setting)
{
    server.setProperty(kDemoAutoUpdate, setting.toVariantMap());
}

} // namespace CLIUpdatesDemo

// Reads the fixtures once, prepares the state and registers the routes, each wrapped in
// `signedIn`. A setting or run changed later through the routes therefore does not go back to the
// fixtures.
void installCLIUpdatesDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    auto state = std::make_shared<CLIUpdatesDemoState>();
    state->latest = DemoFleet::fixture(QStringLiteral("cliupdates/latest"));
    state->script = DemoFleet::fixture(QStringLiteral("cliupdates/updates"));
    state->fleet = DemoFleet::fixture(QStringLiteral("cli-sign-in/fleet")).value(QStringLiteral("targets")).toArray();
    const QJsonObject last = state->script.value(QStringLiteral("lastRun")).toObject();
    // Last night's run is entered as an already finished operation under the id that the
    // schedule's lastRun gives, so a client can follow that id to GET "/api/home/update" and see
    // the details.
    UpdateRun lastNight;
    lastNight.fixed = QJsonObject{{QStringLiteral("id"), last.value(QStringLiteral("operationId"))},
                                  {QStringLiteral("state"), last.value(QStringLiteral("outcome"))},
                                  {QStringLiteral("startedAt"), QDateTime::currentDateTimeUtc().addSecs(-7 * 3600).toString(Qt::ISODate)},
                                  {QStringLiteral("machines"), last.value(QStringLiteral("machines"))}};
    state->runs.insert(last.value(QStringLiteral("operationId")).toString(), lastNight);
    for (const QJsonValue& v : state->script.value(QStringLiteral("subscriptions")).toObject().value(QStringLiteral("signedIn")).toArray())
        state->subscribed.insert(v.toString(), true);
    // The defaults are stored just when no setting exists yet, so one saved before this call is
    // kept.
    if (!server.property(kDemoAutoUpdate).isValid())
        CLIUpdatesDemo::setAutoUpdate(server, QJsonObject{{QStringLiteral("enabled"), false}, {QStringLiteral("hour"), 4}});

    server.route("GET", QStringLiteral("/api/home/harnesses/latest"), signedIn([state](const SimRequest&) { return SimResponse::json(state->latest); }));

    // The handlers capture this plain pointer, which does not keep the server alive; the server
    // has to outlive every call to them.
    HomeServer* serverRef = &server;
    server.route("POST", QStringLiteral("/api/home/update"), signedIn([state, serverRef](const SimRequest& request) {
        const QJsonValue body = request.json();
        if (!body.isObject()) return SimResponse::error(400, QStringLiteral("Expected a JSON object"));
        CLIRescan::markAll(*serverRef); // the update rereads every machine's CLIs
        UpdateRun run;
        run.startedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        run.machines = updatesList(body.toObject().value(QStringLiteral("machines")));
        run.clis = updatesList(body.toObject().value(QStringLiteral("clis")));
        // An empty object names nothing and so updates the whole fleet; one name in either list is
        // enough to make the run targeted.
        run.targeted = !run.machines.isEmpty() || !run.clis.isEmpty();
        const QString id = updatesNewID();
        state->runs.insert(id, run);
        return SimResponse::json(updatesOperation(*serverRef, *state, id));
    }));
    server.route("GET", QStringLiteral("/api/home/update"), signedIn([state, serverRef](const SimRequest& request) {
        const QString id = request.queryValue(QStringLiteral("id"));
        // Checked before runs[id] is touched, since operator[] would add a run for an unknown id.
        if (!state->runs.contains(id)) return SimResponse::error(404, QStringLiteral("Unknown update operation"));
        // Counting comes before the answer is built, so the first poll is already answered as read
        // 1.
        ++state->runs[id].reads;
        return SimResponse::json(updatesOperation(*serverRef, *state, id));
    }));

    server.route("GET", QStringLiteral("/api/home/update/schedule"),
                 signedIn([state, serverRef](const SimRequest&) { return SimResponse::json(updatesSchedule(*serverRef, *state)); }));
    server.route("POST", QStringLiteral("/api/home/update/schedule/run-now"), signedIn([state](const SimRequest&) {
        // The answers depend on the call count alone, which is never reset: started, then reused,
        // then 409 from the third call on. No entry is made in `runs`.
        const int call = ++state->runNowCalls;
        if (call == 1) return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("reused"), false}});
        if (call == 2) return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("reused"), true}});
        return SimResponse::error(409, QStringLiteral("An update is already running"));
    }));

    // The service's own CLI and the owner's ChatGPT subscription.
    const QJsonObject subs = state->script.value(QStringLiteral("subscriptions")).toObject();
    server.route("GET", QStringLiteral("/api/home/tolvane-subscriptions/status"), signedIn([state](const SimRequest& request) {
        const QString machine = request.queryValue(QStringLiteral("machine"));
        return SimResponse::json(QJsonObject{
            {QStringLiteral("machine"), machine},
            {QStringLiteral("providers"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("openai-codex")},
                                                                 {QStringLiteral("label"), QStringLiteral("ChatGPT (OpenAI)")},
                                                                 {QStringLiteral("signedIn"), state->subscribed.value(machine)}}}}});
    }));
    // One route per login, made when the login starts (routes match whole paths).
    auto loginState = [state](const QString& id) {
        // Looked up anew on each read, because a cancel may have removed the login while its route
        // is still registered; the client then gets the 404 below.
        auto it = state->logins.find(id);
        if (it == state->logins.end())
            return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("No such sign-in.")},
                                                 {QStringLiteral("code"), QStringLiteral("unknown_login")}},
                                     404);
        // The owner approves on the provider's page: seen after two reads.
        if (++it->reads < 2) return SimResponse::json(QJsonObject{{QStringLiteral("state"), QStringLiteral("waiting")}});
        // The machine becomes signed in through the read that reports it, so a login that is never
        // polled to its end changes nothing.
        if (it->ending == QLatin1String("signed_in")) state->subscribed.insert(it->machine, true);
        QJsonObject answer{{QStringLiteral("state"), it->ending}};
        if (it->ending == QLatin1String("error")) answer.insert(QStringLiteral("message"), QStringLiteral("OpenAI did not accept this sign-in."));
        return SimResponse::json(answer);
    };
    server.route("POST", QStringLiteral("/api/home/tolvane-subscriptions/login"),
                 signedIn([state, subs, serverRef, signedIn, loginState](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        const QString machine = body.value(QStringLiteral("machine")).toString();
        // Refused before the counter below is raised, so a wrong provider does not use up one of
        // the machine's scripted endings.
        if (body.value(QStringLiteral("provider")).toString() != QLatin1String("openai-codex"))
            return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("That provider is not offered.")},
                                                 {QStringLiteral("code"), QStringLiteral("unknown_provider")}},
                                     400);
        const int started = ++state->loginsStarted[machine];
        SubscriptionLogin login{machine, 0, QStringLiteral("signed_in")};
        // For a machine listed under "expires" the endings alternate: login 1 expires (1 % 2 is
        // 1), login 2 ends in an error, login 3 expires again. Other machines sign in each time.
        if (subs.value(QStringLiteral("expires")).toArray().contains(machine)) login.ending = started % 2 == 1 ? QStringLiteral("expired") : QStringLiteral("error");
        const QString id = QStringLiteral("login-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
        state->logins.insert(id, login);
        // The new route gets the same `signedIn` wrapper as the fixed ones, which is why this
        // handler captures it. It binds the id, not the login, so the current entry is found on
        // each read.
        serverRef->route("GET", QStringLiteral("/api/home/tolvane-subscriptions/login/") + id,
                         signedIn([loginState, id](const SimRequest&) { return loginState(id); }));
        // expiresAt is information for the client, 15 minutes from now; the login's outcome
        // depends on its read count and not on this time.
        return SimResponse::json(QJsonObject{{QStringLiteral("loginId"), id},
                                             {QStringLiteral("userCode"), subs.value(QStringLiteral("userCode"))},
                                             {QStringLiteral("verificationUri"), subs.value(QStringLiteral("verificationUri"))},
                                             {QStringLiteral("expiresAt"), QDateTime::currentDateTimeUtc().addSecs(900).toString(Qt::ISODate)}});
    }));
    server.route("POST", QStringLiteral("/api/home/tolvane-subscriptions/cancel"), signedIn([state](const SimRequest& request) {
        // Removing an unknown or already removed id does nothing and is still answered with ok, so
        // a cancel can be repeated.
        state->logins.remove(request.json().toObject().value(QStringLiteral("loginId")).toString());
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));
    server.route("POST", QStringLiteral("/api/home/tolvane-subscriptions/logout"), signedIn([state](const SimRequest& request) {
        state->subscribed.insert(request.json().toObject().value(QStringLiteral("machine")).toString(), false);
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));
}

} // namespace tolvane::homesim
