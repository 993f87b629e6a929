/*
 * Simulates starting, handing off, inspecting, stopping, deleting and moving CLI sessions.
 * Installing fills a shared state from the session-search fixture and a fixed CLI list per
 * machine, then registers the routes. Two sets of session keys carry the lifecycle: one for
 * sessions that exist, one for those with a running process, and the tail, kill, delete, transfer
 * and hand-off handlers read or change them. A hand-off is a job that advances by being polled,
 * not by a timer. The agent run and touch routes keep no state.
 */
#include "homesim/demo/LaunchLifecycleDemo.h"

#include "homesim/demo/CLIRescan.h"

#include "homesim/DemoFleet.h"
#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <memory>
#include <optional>

namespace tolvane::homesim {

namespace {

/// A hand-off job: two status reads preparing the source, two creating the
/// target, then finished.
struct HandoffJob {
    // Kept in the spelling of the first post, so answers echo that even when a later request uses
    // other letter case.
    QString requestId;
    QString machine;
    QString sourceCli;
    QString sourceId;
    QString targetCli;
    // Made up when the job is created, but sent to the client just in the finished answer.
    QString targetId;
    // Counts status reads, not posts. It is the job's whole progress; no stage is stored.
    int reads = 0;
};

// Limits on the read count, used as a sum: below 2 the source is being prepared, from 2 to 3 the
// target is being created, and from 4 on the job is done.
constexpr int kPreparingReads = 2;
constexpr int kCreatingReads = 2;

// Every key in live is also in sessions: code that adds a running session adds it to both sets,
// and deleting removes it from both. Keep this when adding a route, since a tail looks in sessions
// first.
struct DemoState {
    QHash<QString, HandoffJob> jobs;   // by lower-case request id
    QSet<QString> sessions;            // keys of the sessions that exist
    QSet<QString> live;                // keys of the sessions with a running process
    QHash<QString, QJsonArray> clis;   // CLI list per machine
};

// Gives an empty string for a missing or non-text value, so handlers run missingText first where a
// field is required.
QString text(const QJsonObject& o, const char* key)
{
    return o.value(QString::fromLatin1(key)).toString();
}

// Returns the message for the first bad field in the order of the keys, or nothing when all are
// non-empty text. With keys machine, cli, id, a body of {"machine": "server", "cli": 5} is
// reported for "cli", although "id" is missing too.
std::optional<QString> missingText(const QJsonObject& body, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const QJsonValue v = body.value(QString::fromLatin1(key));
        if (!v.isString() || v.toString().isEmpty()) return QStringLiteral("Expected text in \"%1\"").arg(QString::fromLatin1(key));
    }
    return std::nullopt;
}

// For refusals with an HTTP error status. Handlers that refuse with "ok": false but no error
// status build their answer themselves.
SimResponse refused(int status, const QString& error)
{
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}}, status);
}

// Names a session across machines: the same CLI and id on two machines are two entries, which is
// what a transfer relies on.
QString key(const QString& machine, const QString& cli, const QString& id)
{
    return machine + QLatin1Char('|') + cli + QLatin1Char('|') + id;
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Builds one entry of a machine's CLI list. "launchable" is written just when the caller passes
// it, so a client can tell an entry that says nothing about launching from one that says false.
QJsonObject cli(const char* key, const char* name, bool available, bool resumable, std::optional<bool> launchable = {})
{
    QJsonObject o{{QStringLiteral("key"), QString::fromLatin1(key)},
                  {QStringLiteral("name"), QString::fromLatin1(name)},
                  {QStringLiteral("available"), available},
                  {QStringLiteral("resumable"), resumable}};
    if (launchable) o.insert(QStringLiteral("launchable"), *launchable);
    return o;
}

/// The finished or pending answer of a job after `reads` status reads.
SimResponse jobAnswer(const HandoffJob& job)
{
    // These fields are common to the pending and the finished answer; the target and "cwd" are
    // added just at the end.
    QJsonObject answer{{QStringLiteral("ok"), true},
                       {QStringLiteral("machine"), job.machine},
                       {QStringLiteral("requestId"), job.requestId},
                       {QStringLiteral("source"), QJsonObject{{QStringLiteral("cli"), job.sourceCli},
                                                              {QStringLiteral("id"), job.sourceId}}}};
    // Traced from the start: the post answers with 0 reads and status read 1 with 1, both
    // "preparing_source"; reads 2 and 3 say "creating_target"; read 4 is finished. Pending answers
    // have status 202, and further reads keep giving the finished one.
    if (job.reads < kPreparingReads + kCreatingReads) {
        answer.insert(QStringLiteral("pending"), true);
        answer.insert(QStringLiteral("stage"), job.reads < kPreparingReads ? QStringLiteral("preparing_source")
                                                                           : QStringLiteral("creating_target"));
        return SimResponse::json(answer, 202);
    }
    answer.insert(QStringLiteral("pending"), false);
    answer.insert(QStringLiteral("stage"), QStringLiteral("done"));
    answer.insert(QStringLiteral("cwd"), QStringLiteral("/home/owner/projects"));
    answer.insert(QStringLiteral("target"), QJsonObject{{QStringLiteral("cli"), job.targetCli},
                                                        {QStringLiteral("id"), job.targetId},
                                                        {QStringLiteral("name"), job.targetCli + QStringLiteral(" hand-off")}});
    answer.insert(QStringLiteral("message"), QStringLiteral("Handed off"));
    return SimResponse::json(answer);
}

// Checks the request, then creates the job or finds the existing one. It does not count as a read,
// so posting again never moves a job forward.
SimResponse postHandoff(DemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    if (const auto missing = missingText(body, {"machine", "sourceCli", "sourceId", "targetCli"})) return refused(400, *missing);
    // Compared with a JSON true, so a missing value, the text "true" or the number 1 is refused.
    if (body.value(QStringLiteral("async")) != QJsonValue(true)) return refused(400, QStringLiteral("Expected \"async\": true"));
    const QJsonValue idValue = body.value(QStringLiteral("requestId"));
    // A missing id is allowed and replaced by a new one, but a JSON null is present without being
    // text and is refused.
    if (!idValue.isUndefined() && !idValue.isString()) return refused(400, QStringLiteral("Expected text in \"requestId\""));
    const QString requestId = idValue.isString() ? idValue.toString() : QUuid::createUuid().toString(QUuid::WithoutBraces);
    // QUuid::fromString gives a null UUID for text it cannot parse, which is how a malformed id is
    // caught.
    if (QUuid::fromString(requestId).isNull()) return refused(400, QStringLiteral("\"requestId\" is not a UUID"));
    if (text(body, "sourceCli") == text(body, "targetCli"))
        return refused(400, QStringLiteral("A session cannot be handed off to its own CLI."));
    // Jobs are stored and looked up in lower case, so an id sent in capitals when posting and in
    // small letters when polling finds the same job.
    const QString lower = requestId.toLower();
    // The same request id twice is the same job, never a second hand-off.
    if (!state.jobs.contains(lower)) {
        // The first post fixes the job's content. A repeat with the same id but another target CLI
        // gets the first job's answer, and its own fields are dropped.
        HandoffJob job{requestId, text(body, "machine"), text(body, "sourceCli"), text(body, "sourceId"),
                       text(body, "targetCli"), QUuid::createUuid().toString(QUuid::WithoutBraces), 0};
        state.jobs.insert(lower, job);
        // The target session exists and runs from this moment, before the job reports that it is
        // done. The source session's entries are left as they are.
        state.sessions.insert(key(job.machine, job.targetCli, job.targetId));
        state.live.insert(key(job.machine, job.targetCli, job.targetId));
    }
    return jobAnswer(state.jobs.value(lower));
}

// Each call moves a known job one read forward, so two clients polling the same id share the count
// and reach the end sooner.
SimResponse handoffStatus(DemoState& state, const SimRequest& request)
{
    const QString requestId = request.queryValue(QStringLiteral("requestId"));
    const auto found = state.jobs.find(requestId.toLower());
    if (found == state.jobs.end()) {
        // An id the server never saw (stored by a client that stopped before
        // posting): nothing runs under it, so asking again is safe.
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                             {QStringLiteral("pending"), false},
                                             {QStringLiteral("stage"), QStringLiteral("failed")},
                                             {QStringLiteral("retrySafe"), true},
                                             {QStringLiteral("requestId"), requestId},
                                             {QStringLiteral("error"), QStringLiteral("No handoff with this request id.")}});
    }
    // Counted before answering, and on the stored job through the iterator; counting on a copy
    // would leave the job pending for good.
    ++found->reads;
    return jobAnswer(*found);
}

// Shows a session's last output, which is the same fixed text for each one. Whether the session
// runs changes just the source and the idle time.
SimResponse tail(DemoState& state, const SimRequest& request)
{
    const QString machine = request.queryValue(QStringLiteral("machine"));
    const QString cli = request.queryValue(QStringLiteral("cli"));
    const QString id = request.queryValue(QStringLiteral("id"));
    const QString k = key(machine, cli, id);
    // Tests for existence, not for a running process, so a killed session can still be read, now
    // as a "transcript" idle for 3600 seconds instead of a "pane" idle for 4.
    if (!state.sessions.contains(k)) return refused(404, QStringLiteral("No such session."));
    const bool running = state.live.contains(k);
    return SimResponse::json(QJsonObject{
        {QStringLiteral("ok"), true},
        {QStringLiteral("machine"), machine},
        {QStringLiteral("cli"), cli},
        {QStringLiteral("id"), id},
        {QStringLiteral("source"), running ? QStringLiteral("pane") : QStringLiteral("transcript")},
        {QStringLiteral("idleSec"), running ? 4 : 3600},
        {QStringLiteral("tail"), QStringLiteral("$ make test\n[ 98%] Linking tests\nAll 412 tests passed.\n")},
        {QStringLiteral("observedAt"), nowText()}});
}

// Stops the process but keeps the session: the key leaves live and stays in sessions, so the
// session can still be tailed, deleted or transferred.
SimResponse kill(DemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    if (const auto missing = missingText(body, {"machine", "cli", "id"})) return refused(400, *missing);
    const QString k = key(text(body, "machine"), text(body, "cli"), text(body, "id"));
    // A second kill of the same session ends here, as does a kill of an unknown one; both get the
    // code "not_running".
    if (!state.live.contains(k))
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                             {QStringLiteral("error"), QStringLiteral("The session is not running.")},
                                             {QStringLiteral("code"), QStringLiteral("not_running")}});
    state.live.remove(k);
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                         {QStringLiteral("machine"), text(body, "machine")},
                                         {QStringLiteral("cli"), text(body, "cli")},
                                         {QStringLiteral("id"), text(body, "id")},
                                         {QStringLiteral("name"), text(body, "cli") + QLatin1Char('-') + text(body, "id")},
                                         {QStringLiteral("preservedHistory"), true}});
}

// Removes a session for good, running or not. Later tails of it give 404, and a second delete
// finds no saved session.
SimResponse deleteSaved(DemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    if (const auto missing = missingText(body, {"machine", "cli", "id"})) return refused(400, *missing);
    // The caller has to agree explicitly that a running process is stopped, even when the session
    // is not running.
    if (body.value(QStringLiteral("stopFirst")) != QJsonValue(true))
        return refused(400, QStringLiteral("Expected \"stopFirst\": true"));
    const QString k = key(text(body, "machine"), text(body, "cli"), text(body, "id"));
    if (!state.sessions.contains(k))
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("No such saved session.")}});
    // Has to be read before the removal below, or "killed" would always be false. A session killed
    // earlier and then deleted reports false.
    const bool wasRunning = state.live.contains(k);
    state.live.remove(k);
    state.sessions.remove(k);
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                         {QStringLiteral("machine"), text(body, "machine")},
                                         {QStringLiteral("cli"), text(body, "cli")},
                                         {QStringLiteral("id"), text(body, "id")},
                                         {QStringLiteral("backupCreated"), true},
                                         {QStringLiteral("killed"), wasRunning}});
}

// Makes a session known and running on another machine under the same CLI and id, whether or not
// it was running on the first.
SimResponse transferResume(DemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    // A "from" or "to" that is missing or not an object becomes an empty object, so it fails the
    // "machine" check below instead of needing its own.
    const QJsonObject from = body.value(QStringLiteral("from")).toObject();
    const QJsonObject to = body.value(QStringLiteral("to")).toObject();
    if (const auto missing = missingText(body, {"cli", "id"})) return refused(400, *missing);
    if (const auto missing = missingText(from, {"machine"})) return refused(400, *missing);
    if (const auto missing = missingText(to, {"machine"})) return refused(400, *missing);
    const QString cliKey = text(body, "cli");
    const QString id = text(body, "id");
    if (!state.sessions.contains(key(text(from, "machine"), cliKey, id)))
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("No such saved session.")}});
    // Added to both sets so that a tail on the target machine works at once. As these are sets,
    // naming the same machine twice adds no duplicate and just marks the session as running.
    state.sessions.insert(key(text(to, "machine"), cliKey, id));
    state.live.insert(key(text(to, "machine"), cliKey, id));
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                         {QStringLiteral("liveRuntime"), true},
                                         {QStringLiteral("machine"), text(to, "machine")},
                                         {QStringLiteral("cli"), cliKey},
                                         {QStringLiteral("id"), id},
                                         {QStringLiteral("message"), QStringLiteral("Moved and resumed")}});
}

} // namespace

void installLaunchLifecycleDemo(HomeServer& server,
                                const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn)
{
    auto state = std::make_shared<DemoState>();
    const QJsonArray rows = DemoFleet::fixture(QStringLiteral("session-search")).value(QStringLiteral("sessions")).toArray();
    // A row without a true "live" is loaded as a saved session that is not running, so a kill of
    // it is refused until a transfer starts it.
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QString k = key(text(row, "machine"), text(row, "cli"), text(row, "id"));
        state->sessions.insert(k);
        if (row.value(QStringLiteral("live")).toBool()) state->live.insert(k);
    }
    // The lists differ on purpose of the fields: "studio-mac" has a CLI that is not available,
    // "workstation" one that cannot resume, and "win-lab" sets "launchable" both ways.
    state->clis.insert(QStringLiteral("server"), QJsonArray{cli("claude", "Claude Code", true, true), cli("codex", "Codex", true, true),
                                                           cli("gemini", "Gemini CLI", true, true)});
    state->clis.insert(QStringLiteral("workstation"), QJsonArray{cli("claude", "Claude Code", true, true), cli("codex", "Codex", true, true),
                                                                cli("opencode", "OpenCode", true, false)});
    state->clis.insert(QStringLiteral("studio-mac"), QJsonArray{cli("claude", "Claude Code", true, true), cli("codex", "Codex", false, false)});
    state->clis.insert(QStringLiteral("win-lab"), QJsonArray{cli("codex", "Codex", true, true, true),
                                                            cli("claude", "Claude Code", true, true, false)});

    // The Windows machine "win-lab" is listed (with its health) by the machine views' demo.

    // A headless run answers at once; a prompt that mentions "slow" answers
    // after three seconds, "fail" with "ok": false, "timeout" as a run that
    // timed out.
    server.route("POST", QStringLiteral("/api/agent/run"), signedIn([](const SimRequest& request) {
                     const QJsonObject body = request.json().toObject();
                     if (const auto missing = missingText(body, {"machine", "cli", "prompt"})) return refused(400, *missing);
                     const QString prompt = text(body, "prompt");
                     // The trigger words are looked for in lower case and anywhere in the text, so
                     // "Slowly" counts as "slow". The answer's text quotes the prompt as it was
                     // written, cut to 80 characters.
                     const QString lower = prompt.toLower();
                     QJsonObject answer{{QStringLiteral("ok"), true},
                                        {QStringLiteral("machine"), text(body, "machine")},
                                        {QStringLiteral("text"), QStringLiteral("Done: ") + prompt.left(80)},
                                        {QStringLiteral("usage"), QJsonObject{{QStringLiteral("inputTokens"), 1840},
                                                                              {QStringLiteral("outputTokens"), 512}}},
                                        {QStringLiteral("elapsedMs"), 1200}};
                     // Tested before "fail", so a prompt with both words times out. The answer is
                     // edited in place and keeps its machine and elapsed time, but has partial
                     // text and no usage.
                     if (lower.contains(QLatin1String("timeout"))) {
                         answer.insert(QStringLiteral("ok"), false);
                         answer.insert(QStringLiteral("timedOut"), true);
                         answer.insert(QStringLiteral("text"), QStringLiteral("Partial: read the repository, started the tests"));
                         answer.remove(QStringLiteral("usage"));
                     } else if (lower.contains(QLatin1String("fail"))) {
                         // Replaces the whole answer, so a failed run has no text, usage or
                         // elapsed time, just the error.
                         answer = QJsonObject{{QStringLiteral("ok"), false},
                                              {QStringLiteral("machine"), text(body, "machine")},
                                              {QStringLiteral("error"), QStringLiteral("The CLI exited with status 2: not signed in.")}};
                     }
                     SimResponse response = SimResponse::json(answer);
                     // Independent of the outcome chosen above: "slow fail" gives the failure
                     // after 3000 ms. The "elapsedMs" in the body does not follow this delay.
                     if (lower.contains(QLatin1String("slow"))) response.delayMs = 3000;
                     return response;
                 }));
    // Answers with the current time for any complete request; it neither looks the session up nor
    // stores the time.
    server.route("POST", QStringLiteral("/api/home/sessions/touch"), signedIn([](const SimRequest& request) {
                     const QJsonObject body = request.json().toObject();
                     if (const auto missing = missingText(body, {"machine", "cli", "id"})) return refused(400, *missing);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("lastUsedAt"), nowText()}});
                 }));
    server.route("POST", QStringLiteral("/api/home/handoff"),
                 signedIn([state](const SimRequest& r) { return postHandoff(*state, r); }));
    server.route("GET", QStringLiteral("/api/home/handoff/status"),
                 signedIn([state](const SimRequest& r) { return handoffStatus(*state, r); }));
    // The handler keeps a plain pointer to the server, which must therefore live as long as the
    // handler can be called.
    HomeServer* serverRef = &server;
    server.route("GET", QStringLiteral("/api/home/clis"), signedIn([state, serverRef](const SimRequest& request) {
                     const QString machine = request.queryValue(QStringLiteral("machine"));
                     // Refused before the rescan is asked about, so a request for this machine
                     // does not reach takePending.
                     if (machine == QLatin1String("build-box")) return refused(409, QStringLiteral("Build box is disconnected."));
                     // After a fleet update the server reads each machine's CLIs again: the
                     // first answer for the machine is then still pending.
                     if (CLIRescan::takePending(*serverRef, machine))
                         return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                              {QStringLiteral("clis"), QJsonArray()},
                                                              {QStringLiteral("pending"), true}});
                     // A machine without an entry gets an empty list with "ok": true, not an
                     // error.
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("clis"), state->clis.value(machine)}});
                 }));
    // The remaining handlers work on the one shared state, so their effects chain: after a kill, a
    // tail shows the transcript, and after a delete it gives 404.
    server.route("GET", QStringLiteral("/api/home/tail"), signedIn([state](const SimRequest& r) { return tail(*state, r); }));
    server.route("POST", QStringLiteral("/api/home/kill"), signedIn([state](const SimRequest& r) { return kill(*state, r); }));
    server.route("POST", QStringLiteral("/api/home/delete-saved"),
                 signedIn([state](const SimRequest& r) { return deleteSaved(*state, r); }));
    server.route("POST", QStringLiteral("/api/home/sessions/transfer-resume"),
                 signedIn([state](const SimRequest& r) { return transferResume(*state, r); }));
}

} // namespace tolvane::homesim
