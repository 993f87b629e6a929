/*
 * Answers session search, trigger, restart, resume-on-restart and live task requests from one
 * DemoState in memory, filled from fixtures when the routes are installed. The handlers share
 * ownership of that state, so a write through one route shows up in another: a session appended by
 * trigger() or assignLive() is listed by the next search. The POST handlers check the body first
 * and change state only after their checks have passed. A restart is followed by polling:
 * restartSession() sets a counter to zero and restartAvailability() moves it on, so progress
 * depends on the number of polls and not on time.
 */
#include "homesim/demo/SessionActionsDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUuid>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>

namespace tolvane::homesim {

namespace {

/// The restart steps a progress poll walks through, one per poll.
const char* const restartPhases[] = {"inspect", "backup", "graceful_exit", "relaunch", "readiness", "done"};
// Derived from the array, so a phase added there also extends the polling, the "of" value and the
// percentages.
constexpr int restartPhaseCount = int(std::size(restartPhases));

// One instance serves all the routes. extraRows and restartSupport are filled while the routes are
// installed and only read afterwards; the other members change as requests come in.
struct DemoState {
    QJsonArray extraRows;                  // demo rows appended to the session search
    QJsonArray started;                    // sessions started by live tasks and new triggers
    // Matched by machine, cli and id through findRecord(). Switching a mark off keeps its record
    // here with enabled set to false.
    QList<QJsonObject> resumeRecords;      // the resume-on-restart marks
    // The key has the form "machine|cli|id". restartSession() and restartAvailability() each build
    // it by hand, so both must keep the same order and separator.
    QHash<QString, int> restartPolls;      // progress polls per session key
    // Holds "clis", with one answer object per CLI that can restart, and "unsupported", the answer
    // for other CLIs.
    QJsonObject restartSupport;
};

// UTC keeps the text independent of the local time zone, and milliseconds keep stamps made within
// one second apart.
QString sessionActionsNowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// A random UUID in its 36-character form, used both for session ids and for the event id in a
// receipt.
QString newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

/// The body as an object whose listed keys all hold non-empty text, or an
/// error text.
std::optional<QString> missingText(const QJsonObject& body, std::initializer_list<const char*> keys)
{
    // The keys are tried in the listed order and the first bad one is named. An absent key reads
    // as undefined and fails isString() just as a number or null does. Text made only of spaces
    // passes.
    for (const char* key : keys) {
        const QJsonValue v = body.value(QString::fromLatin1(key));
        if (!v.isString() || v.toString().isEmpty()) return QStringLiteral("Expected text in \"%1\"").arg(QString::fromLatin1(key));
    }
    // No value means the body passed, so callers can read the listed keys with toString() and rely
    // on non-empty text.
    return std::nullopt;
}

// Shapes refusals that need only a message. Answers that also carry a "code", such as
// session_busy, build their object themselves.
SimResponse refused(int status, const QString& error)
{
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}}, status);
}

// Joins the three fields that identify a session, for example "server|x|42". A missing field
// becomes empty text, which is why callers run missingText() on a body before they look for its
// record.
QString key(const QJsonObject& o)
{
    return o.value(QStringLiteral("machine")).toString() + QLatin1Char('|') + o.value(QStringLiteral("cli")).toString() +
           QLatin1Char('|') + o.value(QStringLiteral("id")).toString();
}

QString machineName(const QString& machine)
{
    static const QHash<QString, QString> names = {{QStringLiteral("server"), QStringLiteral("Home server")},
                                                  {QStringLiteral("workstation"), QStringLiteral("Workstation")},
                                                  {QStringLiteral("studio-mac"), QStringLiteral("Studio Mac mini")},
                                                  {QStringLiteral("build-box"), QStringLiteral("Build box")}};
    // A machine without an entry is shown under its own id.
    return names.value(machine, machine);
}

/// A live row for a session the demo started.
QJsonObject startedRow(const QString& machine, const QString& cli, const QString& id, const QString& title,
                       const QString& cwd, const QJsonObject& activity)
{
    // Read once so that created and lastUsedAt are equal. The row is stored with these stamps, so
    // repeated searches return the same text for it and the entity tag stays the same.
    const QString now = sessionActionsNowText();
    return QJsonObject{{QStringLiteral("machine"), machine},
                       {QStringLiteral("machineName"), machineName(machine)},
                       {QStringLiteral("cli"), cli},
                       {QStringLiteral("cliName"), cli},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("live"), true},
                       {QStringLiteral("resumable"), true},
                       {QStringLiteral("local"), false},
                       {QStringLiteral("attached"), false},
                       {QStringLiteral("cwd"), cwd},
                       {QStringLiteral("created"), now},
                       {QStringLiteral("lastUsedAt"), now},
                       {QStringLiteral("type"), QStringLiteral("Main")},
                       {QStringLiteral("activity"), activity}};
}

// Accepts three actions, but only "new" changes the state. "resume" and "adopt" just confirm the
// request and add no row to the search.
SimResponse trigger(DemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    if (const auto missing = missingText(body, {"machine", "action", "cli"})) return refused(400, *missing);
    const QString machine = body.value(QStringLiteral("machine")).toString();
    const QString action = body.value(QStringLiteral("action")).toString();
    const QString cli = body.value(QStringLiteral("cli")).toString();
    const QJsonValue idValue = body.value(QStringLiteral("id"));
    // The id is optional, so undefined and null both count as not given; a number or an object is
    // refused.
    if (!idValue.isUndefined() && !idValue.isNull() && !idValue.isString()) return refused(400, QStringLiteral("Expected text in \"id\""));
    if (action != QLatin1String("new") && action != QLatin1String("resume") && action != QLatin1String("adopt"))
        return refused(400, QStringLiteral("Unknown action \"%1\"").arg(action));
    // This machine plays the disconnected one. The failure is told by ok being false in the body,
    // whereas assignLive() answers 409 for the same machine.
    if (machine == QLatin1String("build-box"))
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                             {QStringLiteral("error"), QStringLiteral("Build box is disconnected.")}});

    QJsonObject answer{{QStringLiteral("ok"), true}, {QStringLiteral("machine"), machine}, {QStringLiteral("cli"), cli}};
    if (action == QLatin1String("new")) {
        // A client may choose the id of the new session; without one a fresh UUID is used.
        const QString id = idValue.isString() ? idValue.toString() : newID();
        answer.insert(QStringLiteral("id"), id);
        answer.insert(QStringLiteral("message"), QStringLiteral("Started"));
        // The title is empty because a trigger carries no prompt, and a missing or non-text "dir"
        // gives an empty cwd.
        state.started.append(startedRow(machine, cli, id, QString(), body.value(QStringLiteral("dir")).toString(),
                                        QJsonObject{{QStringLiteral("state"), QStringLiteral("idle")}}));
        return SimResponse::json(answer);
    }
    if (idValue.isString()) answer.insert(QStringLiteral("id"), idValue.toString());
    if (action == QLatin1String("resume")) {
        answer.insert(QStringLiteral("liveRuntime"), true);
        answer.insert(QStringLiteral("message"), QStringLiteral("Resumed"));
    } else {
        answer.insert(QStringLiteral("message"), QStringLiteral("Adopted"));
    }
    return SimResponse::json(answer);
}

/// A restart request. The session id picks the answer: "busy" ids are
/// working (409 without force), "still" ids are still starting, "resume" ids
/// come straight back, anything else is accepted and then followed through
/// the progress route ("fail" ids fail there, "slow" ids never finish).
SimResponse restartSession(DemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    if (const auto missing = missingText(body, {"machine", "cli", "id"})) return refused(400, *missing);
    // Both flags must be present as real booleans; 0, 1 or the text "true" is refused.
    if (!body.value(QStringLiteral("update")).isBool() || !body.value(QStringLiteral("force")).isBool())
        return refused(400, QStringLiteral("Expected true or false in \"update\" and \"force\""));
    const QString id = body.value(QStringLiteral("id")).toString();
    const bool force = body.value(QStringLiteral("force")).toBool();
    // The tests run from top to bottom and the first match wins. With force, an id holding "busy"
    // goes on to the later tests, so "busy-1" is then accepted, while "busy-still" answers
    // still_starting.
    if (id.contains(QLatin1String("busy")) && !force)
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                             {QStringLiteral("code"), QStringLiteral("session_busy")},
                                             {QStringLiteral("error"), QStringLiteral("The session is working.")}},
                                 409);
    if (id.contains(QLatin1String("still")))
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                             {QStringLiteral("state"), QStringLiteral("still_starting")},
                                             {QStringLiteral("reason"), QStringLiteral("Loading a large conversation")}});
    // This answer finishes the restart at once, so no poll counter is set for it.
    if (id.contains(QLatin1String("resume")))
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                             {QStringLiteral("resumed"), true},
                                             {QStringLiteral("oldVersion"), QStringLiteral("1.0.30")},
                                             {QStringLiteral("newVersion"), QStringLiteral("1.0.31")}});
    // Writing zero over an existing counter makes a second restart of the same session begin again
    // at the first phase.
    state.restartPolls.insert(body.value(QStringLiteral("machine")).toString() + QLatin1Char('|') +
                                  body.value(QStringLiteral("cli")).toString() + QLatin1Char('|') + id,
                              0);
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("accepted"), true}});
}

// Serves two questions through one route. Without an id it tells what the CLI supports; with an id
// it adds the progress of that session's restart to the same object and counts the request as one
// poll.
SimResponse restartAvailability(DemoState& state, const SimRequest& request)
{
    const QString machine = request.queryValue(QStringLiteral("machine"));
    const QString cli = request.queryValue(QStringLiteral("cli"));
    const QString id = request.queryValue(QStringLiteral("id"));
    if (machine.isEmpty() || cli.isEmpty()) return refused(400, QStringLiteral("Expected machine and cli"));
    const QJsonObject clis = state.restartSupport.value(QStringLiteral("clis")).toObject();
    // Tested before the poll counter is touched, so asking about an unsupported CLI leaves no
    // entry behind.
    if (!clis.contains(cli)) return SimResponse::json(state.restartSupport.value(QStringLiteral("unsupported")));
    // A copy, so the progress fields added below do not reach the stored support entry.
    QJsonObject answer = clis.value(cli).toObject();
    if (id.isEmpty()) return SimResponse::json(answer);

    // Progress of a restart in flight: one step further on every poll.
    int& polls = state.restartPolls[machine + QLatin1Char('|') + cli + QLatin1Char('|') + id];
    // The first poll after a restart reads zero, and so does a key with no entry, because
    // operator[] inserts a zero. The cap holds step at six however long a client goes on polling.
    const int step = std::min(polls, restartPhaseCount);
    ++polls;
    // Tested ahead of "fail" and of the finished case, so these sessions stay at 90 percent
    // however often they are polled.
    if (id.contains(QLatin1String("slow"))) {
        answer.insert(QStringLiteral("progress"), QStringLiteral("restarting"));
        answer.insert(QStringLiteral("phase"), QStringLiteral("readiness"));
        answer.insert(QStringLiteral("percent"), 90);
        answer.insert(QStringLiteral("restart"), QJsonObject{{QStringLiteral("state"), QStringLiteral("still_starting")},
                                                             {QStringLiteral("since"), sessionActionsNowText()}});
        return SimResponse::json(answer);
    }
    // The first two polls show inspect and backup; the third and later ones fail. No step or
    // percent is added to this answer.
    if (id.contains(QLatin1String("fail")) && step >= 2) {
        answer.insert(QStringLiteral("progress"), QStringLiteral("restarting"));
        answer.insert(QStringLiteral("phase"), QStringLiteral("relaunch"));
        answer.insert(QStringLiteral("restart"), QJsonObject{{QStringLiteral("state"), QStringLiteral("failed")},
                                                             {QStringLiteral("since"), sessionActionsNowText()},
                                                             {QStringLiteral("reason"), QStringLiteral("The CLI exited during start-up.")}});
        return SimResponse::json(answer);
    }
    // Reached on the seventh poll. Returning here also keeps the index into restartPhases below
    // its length.
    if (step >= restartPhaseCount) {
        answer.insert(QStringLiteral("progress"), QStringLiteral("back_online"));
        answer.insert(QStringLiteral("percent"), 100);
        return SimResponse::json(answer);
    }
    answer.insert(QStringLiteral("progress"), QStringLiteral("restarting"));
    answer.insert(QStringLiteral("phase"), QString::fromLatin1(restartPhases[step]));
    answer.insert(QStringLiteral("step"), step + 1);
    answer.insert(QStringLiteral("of"), restartPhaseCount);
    // Integer division rounds down: the first poll gives 100 / 6 = 16 and the third 300 / 6 = 50.
    // The sixth gives 100 while progress still reads restarting; only the next poll says
    // back_online.
    answer.insert(QStringLiteral("percent"), (step + 1) * 100 / restartPhaseCount);
    answer.insert(QStringLiteral("restart"), QJsonObject{{QStringLiteral("state"), QStringLiteral("restarting")},
                                                         {QStringLiteral("since"), sessionActionsNowText()}});
    return SimResponse::json(answer);
}

// Returns a pointer into resumeRecords, so the caller edits the stored record in place. Use it
// before anything is appended, since growing the list can move the records. nullptr means that no
// record matches; with duplicates the first one is returned.
QJsonObject* findRecord(DemoState& state, const QJsonObject& body)
{
    const QString wanted = key(body);
    for (QJsonObject& record : state.resumeRecords)
        if (key(record) == wanted) return &record;
    return nullptr;
}

// Sets a session's mark and creates its record when there is none, even if enabled is false. The
// answer carries the whole record after the change.
SimResponse setResumeOnRestart(DemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    if (const auto missing = missingText(body, {"machine", "cli", "id"})) return refused(400, *missing);
    if (!body.value(QStringLiteral("enabled")).isBool()) return refused(400, QStringLiteral("Expected true or false in \"enabled\""));
    const bool enabled = body.value(QStringLiteral("enabled")).toBool();
    QJsonObject* record = findRecord(state, body);
    if (!record) {
        // The three key fields are copied from the body, so the next findRecord() for this session
        // finds the new record.
        state.resumeRecords.append(QJsonObject{{QStringLiteral("machine"), body.value(QStringLiteral("machine"))},
                                               {QStringLiteral("cli"), body.value(QStringLiteral("cli"))},
                                               {QStringLiteral("id"), body.value(QStringLiteral("id"))},
                                               {QStringLiteral("since"), sessionActionsNowText()},
                                               {QStringLiteral("supported"), true},
                                               {QStringLiteral("state"), QStringLiteral("ok")}});
        // Taken after the append, so it points at the element in its final place in the list.
        record = &state.resumeRecords.last();
    }
    record->insert(QStringLiteral("enabled"), enabled);
    // Switching the mark on also ends a pause; switching it off leaves the pause and its reason in
    // the record. A record just added has the state ok and skips this block.
    if (enabled && record->value(QStringLiteral("state")).toString() == QLatin1String("paused")) {
        record->insert(QStringLiteral("state"), QStringLiteral("ok"));
        record->insert(QStringLiteral("paused"), false);
        record->remove(QStringLiteral("pausedReason"));
        record->remove(QStringLiteral("pausedAt"));
    }
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("resumeOnRestart"), *record}});
}

// Clears a pause or an error whatever state the record is in. It leaves the enabled flag alone
// and, unlike setResumeOnRestart(), does not create a missing record.
SimResponse resumeNow(DemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    if (const auto missing = missingText(body, {"machine", "cli", "id"})) return refused(400, *missing);
    QJsonObject* record = findRecord(state, body);
    if (!record)
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                             {QStringLiteral("code"), QStringLiteral("not_found")},
                                             {QStringLiteral("error"), QStringLiteral("That session has no resume-on-restart mark.")}});
    record->insert(QStringLiteral("state"), QStringLiteral("ok"));
    record->insert(QStringLiteral("paused"), false);
    record->remove(QStringLiteral("pausedReason"));
    record->remove(QStringLiteral("pausedAt"));
    // Only this route drops lastError; switching the mark on keeps it. Removing an absent key does
    // nothing.
    record->remove(QStringLiteral("lastError"));
    // Qt::ISODate gives whole seconds, while the stamps from sessionActionsNowText() carry
    // milliseconds.
    record->insert(QStringLiteral("lastResumedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("resumeOnRestart"), *record}});
}

// Starts a session from a prompt. Unlike a triggered session, it begins in the working state and
// takes its title from the prompt.
SimResponse assignLive(DemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    if (const auto missing = missingText(body, {"machine", "cli", "prompt"})) return refused(400, *missing);
    const QJsonValue dir = body.value(QStringLiteral("dir"));
    // An explicit null is refused here, unlike the id in trigger(). An absent dir passes and
    // becomes an empty cwd.
    if (!dir.isUndefined() && !dir.isString()) return refused(400, QStringLiteral("Expected text in \"dir\""));
    const QString machine = body.value(QStringLiteral("machine")).toString();
    const QString cli = body.value(QStringLiteral("cli")).toString();
    if (machine == QLatin1String("build-box")) return refused(409, QStringLiteral("Build box is disconnected."));
    const QString id = newID();
    // Takes the first line of the prompt, cut to 60 characters: "Fix login" followed by a line
    // break and more text gives "Fix login". A prompt that begins with a line break gives an empty
    // title.
    const QString title = body.value(QStringLiteral("prompt")).toString().section(QLatin1Char('\n'), 0, 0).left(60);
    state.started.append(startedRow(machine, cli, id, title, dir.toString(),
                                    QJsonObject{{QStringLiteral("state"), QStringLiteral("working")},
                                                {QStringLiteral("phrase"), QStringLiteral("Reading the task")}}));
    // Repeats the id and title stored in the row, so a client can match this answer with the
    // session in the search.
    return SimResponse::json(QJsonObject{
        {QStringLiteral("ok"), true},
        {QStringLiteral("session"), QJsonObject{{QStringLiteral("machine"), machine},
                                                {QStringLiteral("cli"), cli},
                                                {QStringLiteral("id"), id},
                                                {QStringLiteral("title"), title}}},
        // A prompt that mentions "undelivered" starts the session but the prompt is only queued.
        {QStringLiteral("receipt"), QJsonObject{{QStringLiteral("status"), body.value(QStringLiteral("prompt")).toString().contains(QLatin1String("undelivered"))
                                                                               ? QStringLiteral("queued")
                                                                               : QStringLiteral("delivered")},
                                                {QStringLiteral("clientEventId"), newID()}}}});
}

} // namespace

void installSessionActionsDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn)
{
    // The handlers capture this pointer by value, so the state lives as long as they do, and each
    // call of this function starts with a state of its own.
    auto state = std::make_shared<DemoState>();
    state->extraRows = DemoFleet::fixture(QStringLiteral("session-actions/sessions")).value(QStringLiteral("sessions")).toArray();
    // The rail's row states (restarting, hand-off history, attached, continuity) join the same list.
    for (const QJsonValue& row : DemoFleet::fixture(QStringLiteral("rail-rows/sessions")).value(QStringLiteral("sessions")).toArray())
        state->extraRows.append(row);
    for (const QJsonValue& v : DemoFleet::fixture(QStringLiteral("session-actions/resume-on-restart"))
                                   .value(QStringLiteral("sessions"))
                                   .toArray())
        state->resumeRecords.append(v.toObject());
    state->restartSupport = DemoFleet::fixture(QStringLiteral("session-actions/restart-support"));

    // Captured by copy and never changed. Each request builds its list from it anew, so rows do
    // not pile up from one request to the next.
    const QJsonObject search = DemoFleet::fixture(QStringLiteral("session-search"));
    server.route("GET", QStringLiteral("/api/home/session-search"), signedIn([state, search](const SimRequest& request) {
                     QJsonObject body = search;
                     QJsonArray rows = body.value(QStringLiteral("sessions")).toArray();
                     // std::as_const makes these loops use const iterators, which keeps Qt's
                     // implicitly shared arrays from being detached.
                     for (const QJsonValue& row : std::as_const(state->extraRows)) rows.append(row);
                     for (const QJsonValue& row : std::as_const(state->started)) rows.append(row);
                     body.insert(QStringLiteral("sessions"), rows);
                     // The entity tag names the rows, not the answer's time: an
                     // unchanged list answers 304 to a client that sends it back;
                     // "&refresh=1" always gets a full answer.
                     const QByteArray tag = '"' +
                         QCryptographicHash::hash(QJsonDocument(body).toJson(QJsonDocument::Compact),
                                                  QCryptographicHash::Sha1)
                             .toHex()
                             .left(16) +
                         '"';
                     const bool refresh = request.queryValue(QStringLiteral("refresh")) == QLatin1String("1");
                     // Compared as one exact string, quotes included, so a list of tags or a W/
                     // prefix does not match and gets the full answer.
                     if (!refresh && request.header("if-none-match").trimmed() == tag)
                         return SimResponse::empty(304).withHeader("ETag", tag);
                     // Added after the hash was taken; hashing the time as well would change the
                     // tag from one request to the next and defeat the 304.
                     body.insert(QStringLiteral("generatedAt"), sessionActionsNowText());
                     return SimResponse::json(body).withHeader("ETag", tag);
                 }));
    server.route("POST", QStringLiteral("/api/home/trigger"),
                 signedIn([state](const SimRequest& r) { return trigger(*state, r); }));
    server.route("GET", QStringLiteral("/api/home/sessions/restart"),
                 signedIn([state](const SimRequest& r) { return restartAvailability(*state, r); }));
    server.route("POST", QStringLiteral("/api/home/sessions/restart"),
                 signedIn([state](const SimRequest& r) { return restartSession(*state, r); }));
    // Lists the records as they stand, including those whose mark is switched off.
    server.route("GET", QStringLiteral("/api/home/sessions/resume-on-restart"), signedIn([state](const SimRequest&) {
                     QJsonArray sessions;
                     for (const QJsonObject& record : std::as_const(state->resumeRecords)) sessions.append(record);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("sessions"), sessions}});
                 }));
    server.route("POST", QStringLiteral("/api/home/sessions/resume-on-restart"),
                 signedIn([state](const SimRequest& r) { return setResumeOnRestart(*state, r); }));
    server.route("POST", QStringLiteral("/api/home/sessions/resume-on-restart/resume-now"),
                 signedIn([state](const SimRequest& r) { return resumeNow(*state, r); }));
    server.route("POST", QStringLiteral("/api/home/assign-live"),
                 signedIn([state](const SimRequest& r) { return assignLive(*state, r); }));
}

} // namespace tolvane::homesim
