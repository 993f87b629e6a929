/*
 * Plays the sign-in of CLIs on several machines, with targets loaded from a fixture and held in
 * one state that the handlers share. A start puts a target into "waiting"; from there, a submitted
 * value or repeated status reads finish it, and a cancel returns it to "idle". Finishing also
 * changes the lasting sign-in result, which the matrix route reports for the whole fleet. Handlers
 * find their target by machine and CLI and, apart from scripted failures, answer with the same
 * status object, so a client can follow the flow from any reply.
 */
#include "homesim/demo/CLISignInDemo.h"
#include "homesim/demo/MachineViewsDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/demo/CLIUpdatesDemo.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>

#include <memory>

namespace tolvane::homesim {

namespace {

using Wrap = std::function<HomeServer::Handler(HomeServer::Handler)>;

// Two states live side by side: auth is the lasting result shown in the matrix, while state is the
// step of the current flow ("idle", "waiting", "done" or "failed"). A new flow or a cancel leaves
// auth as it was. longLivedFlow says what the current flow is for, longLivedSaved whether such a
// sign-in is kept, and reads counts status reads since the last start.
struct SignInTarget {
    QJsonObject fixture;
    QString auth;
    QString state = QStringLiteral("idle");
    bool longLivedFlow = false;
    bool longLivedSaved = false;
    int reads = 0;
};

// The QMap sorts by key, so the matrix cells come in the same order on each read. refreshReads is
// the number of plain matrix reads that will still report a running check.
struct SignInDemoState {
    QJsonObject fleet;
    QMap<QString, SignInTarget> targets; // "machine/cli"
    int refreshReads = 0;
};

QString signInKey(const QString& machine, const QString& cli)
{
    return machine + QLatin1Char('/') + cli;
}

// startAgain tells the client whether it needs a new start: false when the same flow can go on or
// no start would help, true when the flow is over.
SimResponse signInRefused(const QString& error, const QString& code, bool startAgain, int status = 400)
{
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                         {QStringLiteral("error"), error},
                                         {QStringLiteral("code"), code},
                                         {QStringLiteral("startAgain"), startAgain}},
                             status);
}

QString signInIso(qint64 secondsFromNow)
{
    return QDateTime::currentDateTimeUtc().addSecs(secondsFromNow).toString(Qt::ISODate);
}

// Falls back to the CLI id when the fleet has no harness with that id, so the label is not lost.
QString signInLabel(const SignInDemoState& state, const QString& cli)
{
    for (const QJsonValue& h : state.fleet.value(QStringLiteral("harnesses")).toArray())
        if (h.toObject().value(QStringLiteral("id")).toString() == cli) return h.toObject().value(QStringLiteral("label")).toString();
    return cli;
}

// Gives nothing when the fixture makes no such offer, and the status then leaves the field out.
// The fixture's "saved" is just the starting value and is overwritten with the current one.
std::optional<QJsonObject> signInLongLived(const SignInTarget& target)
{
    const QJsonValue offer = target.fixture.value(QStringLiteral("longLived"));
    if (!offer.isObject()) return std::nullopt;
    QJsonObject out = offer.toObject();
    const qint64 days = out.value(QStringLiteral("expiresInDays")).toInteger(0);
    // The day count is an input for the demo and is replaced by a date: 30 days become 30 * 86400
    // = 2592000 seconds from now. As it is worked out on each call, the date moves along with the
    // clock.
    out.remove(QStringLiteral("expiresInDays"));
    out.insert(QStringLiteral("saved"), target.longLivedSaved);
    if (target.longLivedSaved && days > 0) out.insert(QStringLiteral("expiresAt"), signInIso(days * 86400));
    return out;
}

// With flow set, the answer carries the target's current step; without it, the answer is a summary
// whose state is "sign_in_rejected" or "idle", even while a flow is waiting.
QJsonObject signInStatus(const SignInDemoState& state, const SignInTarget& target, bool flow)
{
    const QString machine = target.fixture.value(QStringLiteral("machine")).toString();
    const QString cli = target.fixture.value(QStringLiteral("cli")).toString();
    const QString kind = target.fixture.value(QStringLiteral("kind")).toString();
    QJsonObject o{{QStringLiteral("ok"), true},
                  {QStringLiteral("machine"), machine},
                  {QStringLiteral("cli"), cli},
                  {QStringLiteral("state"), flow ? target.state : (target.auth == QLatin1String("sign_in_rejected") ? target.auth : QStringLiteral("idle"))},
                  {QStringLiteral("kind"), kind},
                  {QStringLiteral("label"), signInLabel(state, cli)},
                  {QStringLiteral("isLongLived"), target.longLivedFlow}};
    for (const char* key : {"providers", "defaultProvider"})
        if (target.fixture.contains(QLatin1String(key))) o.insert(QLatin1String(key), target.fixture.value(QLatin1String(key)));
    if (const auto offer = signInLongLived(target)) o.insert(QStringLiteral("longLived"), *offer);
    // What the user needs to act on is sent just while the flow waits. An api_key target gets no
    // url, a device_code target gets both url and userCode, and other kinds get the url alone. The
    // expiry is 900 seconds from this answer, not from the start.
    if (flow && target.state == QLatin1String("waiting")) {
        if (kind != QLatin1String("api_key")) o.insert(QStringLiteral("url"), QStringLiteral("https://auth.example.com/") + cli + QStringLiteral("/device"));
        if (kind == QLatin1String("device_code")) o.insert(QStringLiteral("userCode"), QStringLiteral("WDJB-MJHT"));
        o.insert(QStringLiteral("expiresAt"), signInIso(15 * 60));
    }
    return o;
}

QJsonObject signInMatrix(const HomeServer& server, SignInDemoState& state, bool refresh)
{
    if (refresh) state.refreshReads = 3; // the server re-checks for the next few reads
    // Taken before the countdown, so the read that uses up the last count still reports a check.
    // After a refresh the counter is 3: that reply and the next three plain reads (3, 2, 1) say
    // running, and the fourth does not. Another refresh sets it back to 3.
    const bool running = state.refreshReads > 0;
    if (running && !refresh) --state.refreshReads;
    QJsonArray cells;
    for (const SignInTarget& target : std::as_const(state.targets)) {
        // The version comes from the CLI updates demo when it has one for this machine and CLI, so
        // an update made there shows here; otherwise it is the fixture's.
        QJsonObject cell{{QStringLiteral("machine"), target.fixture.value(QStringLiteral("machine"))},
                         {QStringLiteral("cli"), target.fixture.value(QStringLiteral("cli"))},
                         {QStringLiteral("installed"), true},
                         {QStringLiteral("version"), CLIUpdatesDemo::installedVersion(server, target.fixture.value(QStringLiteral("machine")).toString(),
                                                                                       target.fixture.value(QStringLiteral("cli")).toString())
                                                         .value_or(target.fixture.value(QStringLiteral("version")).toString())},
                         {QStringLiteral("canInstall"), false},
                         {QStringLiteral("auth"), QJsonObject{{QStringLiteral("state"), target.auth}}}};
        if (running) cell.insert(QStringLiteral("checking"), true);
        cells.append(cell);
    }
    QJsonObject o{{QStringLiteral("machines"), state.fleet.value(QStringLiteral("machines"))},
                  {QStringLiteral("harnesses"), state.fleet.value(QStringLiteral("harnesses"))},
                  {QStringLiteral("cells"), cells},
                  {QStringLiteral("refreshedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    if (running) o.insert(QStringLiteral("refresh"), QJsonObject{{QStringLiteral("running"), true}});
    return o;
}

// Returns a pointer into the shared map, so callers change the stored target itself. It stays
// valid because the map gets no entries after install. Missing names read as empty texts and
// normally end in nullptr, so callers must test for it.
SignInTarget* signInTargetOf(SignInDemoState& state, const QJsonObject& body)
{
    const QString key = signInKey(body.value(QStringLiteral("machine")).toString(), body.value(QStringLiteral("cli")).toString());
    auto it = state.targets.find(key);
    return it == state.targets.end() ? nullptr : &*it;
}

// The one way to "done", used by both the status reads and the submit. longLivedFlow stays set, so
// the final status still says which sort of flow it was.
void signInFinish(SignInTarget& target)
{
    target.state = QStringLiteral("done");
    target.auth = QStringLiteral("signed_in");
    if (target.longLivedFlow) target.longLivedSaved = true;
}

} // namespace

void installCLISignInDemo(HomeServer& server, const Wrap& signedIn, std::function<void(QJsonObject&)> decorateMatrix)
{
    auto state = std::make_shared<SignInDemoState>();
    state->fleet = DemoFleet::fixture(QStringLiteral("cli-sign-in/fleet"));
    for (const QJsonValue& v : state->fleet.value(QStringLiteral("targets")).toArray()) {
        SignInTarget target;
        target.fixture = v.toObject();
        target.auth = target.fixture.value(QStringLiteral("auth")).toString();
        // A target without an offer reads as an empty object here and starts as not saved.
        target.longLivedSaved = target.fixture.value(QStringLiteral("longLived")).toObject().value(QStringLiteral("saved")).toBool();
        state->targets.insert(signInKey(target.fixture.value(QStringLiteral("machine")).toString(),
                                        target.fixture.value(QStringLiteral("cli")).toString()),
                              target);
    }

    const HomeServer* serverRef = &server;
    server.route("GET", QString::fromLatin1(kCLISignInMatrixPath), signedIn([state, serverRef, decorateMatrix](const SimRequest& request) {
        QJsonObject matrix = signInMatrix(*serverRef, *state, request.queryValue(QStringLiteral("refresh")) == QLatin1String("1"));
        // The hook may be an empty std::function, and calling one would throw. It runs last, so it
        // sees the complete matrix.
        if (decorateMatrix) decorateMatrix(matrix);
        return SimResponse::json(matrix);
    }));

    const HomeServer* host = &server;
    server.route("GET", QString::fromLatin1(kCLISignInStatusPath), signedIn([state, host](const SimRequest& request) {
        const QString machine = request.queryValue(QStringLiteral("machine"));
        const QString cli = request.queryValue(QStringLiteral("cli"));
        if (machine.isEmpty()) return signInRefused(QStringLiteral("machine is required"), QStringLiteral("bad_request"), false);
        // Without a CLI the answer lists the targets of the machine as summaries. This does not
        // count as a read of a waiting flow, so polling the list moves no sign-in forward. A
        // machine without targets gets an empty object.
        if (cli.isEmpty()) {
            QJsonObject clis;
            for (const SignInTarget& target : std::as_const(state->targets))
                if (target.fixture.value(QStringLiteral("machine")).toString() == machine)
                    clis.insert(target.fixture.value(QStringLiteral("cli")).toString(), signInStatus(*state, target, false));
            QJsonObject answer{{QStringLiteral("ok"), true}, {QStringLiteral("clis"), clis}};
            if (const auto reason = machineViewsHelperReason(*host, machine)) answer.insert(QStringLiteral("reason"), *reason);
            return SimResponse::json(answer);
        }
        auto it = state->targets.find(signInKey(machine, cli));
        if (it == state->targets.end()) return signInRefused(QStringLiteral("No such CLI on that machine."), QStringLiteral("unknown_cli"), false, 404);
        // A reference, not a copy, as the read count and the finish must stay in the map. The
        // first read after a start brings reads to 1 and still answers "waiting"; the second
        // brings it to 2 and already answers "done". The counter stands last in the condition, so
        // reads in other states or of other kinds do not raise it.
        SignInTarget& target = *it;
        const QString kind = target.fixture.value(QStringLiteral("kind")).toString();
        // A device code or a link to approve is seen by the CLI after two reads.
        if (target.state == QLatin1String("waiting") && (kind == QLatin1String("device_code") || kind == QLatin1String("link_wait")) &&
            ++target.reads >= 2)
            signInFinish(target);
        return SimResponse::json(signInStatus(*state, target, true));
    }));

    server.route("POST", QString::fromLatin1(kCLISignInStartPath), signedIn([state](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        SignInTarget* target = signInTargetOf(*state, body);
        if (!target) return signInRefused(QStringLiteral("No such CLI on that machine."), QStringLiteral("unknown_cli"), false, 404);
        // The scripted failures return before the target changes, so a failed start leaves an
        // earlier flow as it was.
        const QString answer = target->fixture.value(QStringLiteral("startAnswer")).toString();
        if (answer == QLatin1String("not-json")) return SimResponse::html("<html><body>Bad gateway</body></html>", 200);
        if (answer == QLatin1String("unavailable")) return SimResponse::text("Service unavailable", 503);
        // Starting over a waiting flow simply begins it again; with reads back at 0 it takes two
        // status reads once more. A body without "longLived" asks for an ordinary sign-in.
        target->state = QStringLiteral("waiting");
        target->reads = 0;
        target->longLivedFlow = body.value(QStringLiteral("longLived")).toBool();
        return SimResponse::json(signInStatus(*state, *target, true));
    }));

    server.route("POST", QString::fromLatin1(kCLISignInSubmitPath), signedIn([state](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        SignInTarget* target = signInTargetOf(*state, body);
        if (!target) return signInRefused(QStringLiteral("No such CLI on that machine."), QStringLiteral("unknown_cli"), false, 404);
        // Also reached after a finish, a cancel or an expiry, so a second submit of the same value
        // gets 409.
        if (target->state != QLatin1String("waiting"))
            return signInRefused(QStringLiteral("No sign-in is waiting for that."), QStringLiteral("not_waiting"), true, 409);
        QString value;
        // The last text found wins, whatever the kind of the target: with both "code" and "apiKey"
        // sent, the apiKey is used.
        for (const char* key : {"code", "finalUrl", "apiKey"})
            if (body.value(QLatin1String(key)).isString()) value = body.value(QLatin1String(key)).toString();
        if (value.isEmpty()) return signInRefused(QStringLiteral("Nothing was pasted."), QStringLiteral("empty"), false);
        // The flow stays in "waiting" here, so the user can paste again without a new start.
        if (value == QLatin1String("wrong"))
            return signInRefused(QStringLiteral("That was not accepted. Check it and paste it again."), QStringLiteral("rejected"), false);
        // Unlike a rejected value, this ends the flow: later submits get 409 until a start sets
        // "waiting" again.
        if (value == QLatin1String("expired")) {
            target->state = QStringLiteral("failed");
            return signInRefused(QStringLiteral("The sign-in expired. Start again."), QStringLiteral("expired"), true);
        }
        signInFinish(*target);
        return SimResponse::json(signInStatus(*state, *target, true));
    }));

    server.route("POST", QString::fromLatin1(kCLISignInCancelPath), signedIn([state](const SimRequest& request) {
        SignInTarget* target = signInTargetOf(*state, request.json().toObject());
        if (!target) return signInRefused(QStringLiteral("No such CLI on that machine."), QStringLiteral("unknown_cli"), false, 404);
        // Accepted in any state. The lasting auth and a saved long-lived sign-in are kept; just
        // the flow is dropped.
        target->state = QStringLiteral("idle");
        target->longLivedFlow = false;
        return SimResponse::json(signInStatus(*state, *target, true));
    }));

    server.route("POST", QString::fromLatin1(kCLISignInForgetPath), signedIn([state](const SimRequest& request) {
        SignInTarget* target = signInTargetOf(*state, request.json().toObject());
        if (!target) return signInRefused(QStringLiteral("No such CLI on that machine."), QStringLiteral("unknown_cli"), false, 404);
        // Drops the saved long-lived sign-in and any current flow, but leaves auth alone, so the
        // matrix goes on showing the same sign-in state.
        target->longLivedSaved = false;
        target->state = QStringLiteral("idle");
        return SimResponse::json(signInStatus(*state, *target, true));
    }));
}

} // namespace tolvane::homesim
