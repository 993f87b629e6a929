/*
 * Answers the side panel's reads and changes from data held per session. A session's data is
 * copied from one fixture when a request first names it, and later requests work on that copy. The
 * GET routes share a wrapper that finds the session and passes its data to a small function that
 * shapes the answer. Changes to a to-do or test name only the record's id, so they are applied in
 * every session held so far. Such records have a route of their own by id: the fixture's at
 * install time, a new to-do's when it is created.
 */
#include "homesim/demo/SidePanelDemo.h"

#include "homesim/DemoFleet.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

#include <memory>

namespace tolvane::homesim {

namespace {

using Wrap = std::function<HomeServer::Handler(HomeServer::Handler)>;

// Shared by all the handlers through a shared_ptr, which keeps it alive after the install function
// returns.
struct SidePanelState {
    // The template for new sessions. It isn't changed once loaded, so a session opened later
    // starts from the original records, whatever was changed in others.
    QJsonObject fixture;
    QHash<QString, QJsonObject> sessions; // "machine|cli|id" -> its rail data
    // The ids that already have a PATCH route, so that none is registered twice. routedTests does
    // the same for the tests' POST routes.
    QSet<QString> routedTodos;
    QSet<QString> routedTests;
    // One counter for all sessions, because a to-do's path carries no session: two sessions must
    // not both hold a "td-new-1" of their own.
    int nextTodo = 1;
};

// A missing member or one that isn't a string reads as "", so callers test for both with
// isEmpty().
QString panelText(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString();
}

SimResponse panelRefused(const QString& message, int status = 400)
{
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}}, status);
}

QString panelKey(const QString& machine, const QString& cli, const QString& id)
{
    return machine + QLatin1Char('|') + cli + QLatin1Char('|') + id;
}

// Finds the session's data, or creates it on first use; any machine, cli and id will do, known to
// the fleet or not. The reference points into the hash, and a later call may insert and move the
// entries, so use it before calling this again.
QJsonObject& sessionData(SidePanelState& state, const QString& machine, const QString& cli, const QString& id)
{
    const QString key = panelKey(machine, cli, id);
    auto it = state.sessions.find(key);
    if (it == state.sessions.end()) {
        // A copy by value, so writes to this session leave the fixture and the other sessions as
        // they were.
        QJsonObject data = state.fixture;
        const QJsonObject questions = data.value(QStringLiteral("questions")).toObject();
        // In the fixture "questions" is an object keyed by session id, with a "default" entry.
        // Here it is replaced by the one entry that applies, so the readers find this session's
        // list directly under "questions".
        data.insert(QStringLiteral("questions"),
                    questions.contains(id) ? questions.value(id) : questions.value(QStringLiteral("default")));
        // Only sidePanelDemoFiles needs the file contents, and it reads them from the fixture
        // itself.
        data.remove(QStringLiteral("sessionFileContents"));
        it = state.sessions.insert(key, data);
    }
    return *it;
}

/// The session of a query, or none when a key is missing.
QJsonObject* querySession(SidePanelState& state, const SimRequest& request)
{
    const QString machine = request.queryValue(QStringLiteral("machine"));
    const QString cli = request.queryValue(QStringLiteral("cli"));
    const QString id = request.queryValue(QStringLiteral("id"));
    // Returns before sessionData is called, so an incomplete query doesn't create a session.
    if (machine.isEmpty() || cli.isEmpty() || id.isEmpty()) return nullptr;
    return &sessionData(state, machine, cli, id);
}

// Counts afresh from the session's records on each read, so the numbers follow a change without
// any counters to keep in step.
QJsonObject summaryOf(const QJsonObject& data)
{
    qint64 todosOpen = 0, forVesk = 0, pagesWaiting = 0, files = 0, helpersActive = 0, testsOpen = 0, questionsWaiting = 0;
    for (const QJsonValue& v : data.value(QStringLiteral("todos")).toArray()) {
        const QJsonObject t = v.toObject();
        const QString state = panelText(t, "state");
        // Whatever isn't "done" is open, including a to-do without a state.
        if (state != QLatin1String("done")) ++todosOpen;
        const bool topLevel = !t.contains(QStringLiteral("helper")) && panelText(t, "parentId").isEmpty();
        const QString owner = panelText(t, "for");
        if (topLevel && state == QLatin1String("needs_you") && (owner == QLatin1String("vesk") || owner.isEmpty())) ++forVesk;
    }
    for (const QJsonValue& v : data.value(QStringLiteral("pages")).toArray())
        pagesWaiting += v.toObject().value(QStringLiteral("waiting")).toBool() ? 1 : 0;
    const QJsonObject fileLists = data.value(QStringLiteral("files")).toObject();
    // Adds up the lengths of the three lists: 2 files, 1 link and 3 session files give 6.
    for (const char* list : {"files", "links", "sessionFiles"}) files += fileLists.value(QLatin1String(list)).toArray().size();
    for (const QJsonValue& v : data.value(QStringLiteral("helpers")).toArray()) {
        const QString group = panelText(v.toObject(), "group");
        const QString status = panelText(v.toObject(), "status");
        // Either member is enough, and a helper counts once: group "working" with status "done"
        // still adds one.
        if (group == QLatin1String("working") || group == QLatin1String("needs_you") || status == QLatin1String("working")
            || status == QLatin1String("needs_you"))
            ++helpersActive;
    }
    // A test is open until it has a result. The test route accepts only non-empty results, so an
    // answered test doesn't become open again.
    for (const QJsonValue& v : data.value(QStringLiteral("tests")).toArray())
        testsOpen += panelText(v.toObject(), "result").isEmpty() ? 1 : 0;
    // A missing or null "answeredBy" means that the question still waits; only a string marks it
    // as answered.
    for (const QJsonValue& v : data.value(QStringLiteral("questions")).toArray())
        questionsWaiting += v.toObject().value(QStringLiteral("answeredBy")).isString() ? 0 : 1;
    return QJsonObject{{QStringLiteral("todosOpen"), todosOpen},       {QStringLiteral("pagesWaiting"), pagesWaiting},
                       {QStringLiteral("files"), files},               {QStringLiteral("helpersActive"), helpersActive},
                       {QStringLiteral("testsOpen"), testsOpen},       {QStringLiteral("todosForVesk"), forVesk},
                       {QStringLiteral("questionsWaiting"), questionsWaiting}};
}

// The quoted 'Z' is plain text in the format, which is right only because the time is taken in
// UTC.
QString panelNow()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

/// Changes the record `id` of `list` in every session that holds it; the last changed record.
QJsonObject changeEverywhere(SidePanelState& state, const char* list, const QString& id,
                             const std::function<void(QJsonObject&)>& change)
{
    // Stays empty when no session holds the id, which the callers turn into a 404. Sessions start
    // from the same fixture, so one id usually sits in several of them: with two sessions opened,
    // both copies change. Sessions that no request has named yet aren't in the map and can't
    // match.
    QJsonObject changed;
    for (QJsonObject& data : state.sessions) {
        QJsonArray records = data.value(QLatin1String(list)).toArray();
        for (qsizetype i = 0; i < records.size(); ++i) {
            QJsonObject record = records.at(i).toObject();
            if (panelText(record, "id") != id) continue;
            change(record);
            // toObject() and toArray() gave copies, so the record has to go back into the array,
            // and the array into the session's data below. Without both steps the change would be
            // lost.
            records.replace(i, record);
            changed = record;
        }
        data.insert(QLatin1String(list), records);
    }
    return changed;
}

void routeTodo(HomeServer& server, const std::shared_ptr<SidePanelState>& state, const Wrap& signedIn, const QString& id);
void routeTest(HomeServer& server, const std::shared_ptr<SidePanelState>& state, const Wrap& signedIn, const QString& id);

// Registers the PATCH route of one to-do. Calling it again for the same id does nothing.
void routeTodo(HomeServer& server, const std::shared_ptr<SidePanelState>& state, const Wrap& signedIn, const QString& id)
{
    if (state->routedTodos.contains(id)) return;
    state->routedTodos.insert(id);
    server.route("PATCH", QLatin1String(kSidePanelRailPath) + QStringLiteral("/todos/") + id,
                 signedIn([state, id](const SimRequest& request) {
                     const QJsonObject body = request.json().toObject();
                     const QJsonValue newState = body.value(QStringLiteral("state"));
                     // Checked before any record is touched, so a refused request changes nothing.
                     // A missing state, or one that isn't a string, passes and is then ignored,
                     // which allows a change of the text alone.
                     if (newState.isString()
                         && !QStringList{"open", "working", "needs_you", "done"}.contains(newState.toString()))
                         return panelRefused(QStringLiteral("unknown state %1").arg(newState.toString()));
                     const QJsonObject todo = changeEverywhere(*state, "todos", id, [&](QJsonObject& t) {
                         if (newState.isString()) {
                             t.insert(QStringLiteral("state"), newState);
                             // Keeps "doneAt" in step with the state: finishing a to-do sets it,
                             // and moving it back to, say, "working" removes it.
                             if (newState.toString() == QLatin1String("done")) t.insert(QStringLiteral("doneAt"), panelNow());
                             else t.remove(QStringLiteral("doneAt"));
                         }
                         if (body.value(QStringLiteral("text")).isString())
                             t.insert(QStringLiteral("text"), body.value(QStringLiteral("text")));
                         t.insert(QStringLiteral("updatedAt"), panelNow());
                     });
                     // A changed to-do has at least its "updatedAt", so an empty object can only
                     // mean that no session held the id.
                     if (todo.isEmpty()) return panelRefused(QStringLiteral("no such to-do"), 404);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("todo"), todo}});
                 }));
}

// Registers the POST route that records the result of one test, once per id as in routeTodo.
void routeTest(HomeServer& server, const std::shared_ptr<SidePanelState>& state, const Wrap& signedIn, const QString& id)
{
    if (state->routedTests.contains(id)) return;
    state->routedTests.insert(id);
    server.route("POST", QLatin1String(kSidePanelRailPath) + QStringLiteral("/tests/") + id,
                 signedIn([state, id](const SimRequest& request) {
                     const QJsonObject body = request.json().toObject();
                     const QString result = panelText(body, "result");
                     // The result is required here, unlike the state of a to-do, so a body with
                     // only a note is refused.
                     if (!QStringList{"ok", "problem", "cant_test"}.contains(result))
                         return panelRefused(QStringLiteral("result must be ok, problem or cant_test"));
                     const QJsonObject test = changeEverywhere(*state, "tests", id, [&](QJsonObject& t) {
                         t.insert(QStringLiteral("result"), result);
                         // The note belongs to the result it came with: a new result without a
                         // note removes the earlier one.
                         if (body.value(QStringLiteral("note")).isString()) t.insert(QStringLiteral("note"), body.value(QStringLiteral("note")));
                         else t.remove(QStringLiteral("note"));
                         t.insert(QStringLiteral("at"), panelNow());
                     });
                     if (test.isEmpty()) return panelRefused(QStringLiteral("no such test"), 404);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("test"), test}});
                 }));
}

} // namespace

// Gives pairs of a member's name and its text in UTF-8. It reads the fixture itself, so it works
// without the routes being installed.
QList<QPair<QString, QByteArray>> sidePanelDemoFiles()
{
    QList<QPair<QString, QByteArray>> out;
    const QJsonObject contents = DemoFleet::fixture(QStringLiteral("side-panel/rail")).value(QStringLiteral("sessionFileContents")).toObject();
    for (auto it = contents.constBegin(); it != contents.constEnd(); ++it) out.append({it.key(), it.value().toString().toUtf8()});
    return out;
}

void installSidePanelDemo(HomeServer& server, const Wrap& signedIn)
{
    auto state = std::make_shared<SidePanelState>();
    // Must be loaded before the loops at the end of this function, which take the ids to route
    // from it.
    state->fixture = DemoFleet::fixture(QStringLiteral("side-panel/rail"));
    const QString base = QLatin1String(kSidePanelRailPath) + QLatin1Char('/');

    // Turns a function from session data to an answer into a signed-in GET handler, so the 400 for
    // a missing key is written once. The function gets the data as const; a read can still create
    // the session.
    const auto read = [state, signedIn](std::function<QJsonObject(const QJsonObject&)> answer) {
        return signedIn([state, answer](const SimRequest& request) {
            const QJsonObject* data = querySession(*state, request);
            if (!data) return panelRefused(QStringLiteral("machine, cli and id are required"));
            return SimResponse::json(answer(*data));
        });
    };
    // Builds the plain answer {"ok": true, key: list}. The lambda keeps the bare pointer, so the
    // key must outlive the routes, as a string literal does.
    const auto listed = [](const char* key) {
        return [key](const QJsonObject& data) {
            return QJsonObject{{QStringLiteral("ok"), true}, {QLatin1String(key), data.value(QLatin1String(key))}};
        };
    };
    server.route("GET", base + QStringLiteral("summary"), read([](const QJsonObject& data) { return summaryOf(data); }));
    server.route("GET", base + QStringLiteral("todos"), read([](const QJsonObject& data) {
                     return QJsonObject{{QStringLiteral("ok"), true},
                                        {QStringLiteral("todos"), data.value(QStringLiteral("todos"))},
                                        {QStringLiteral("older"), data.value(QStringLiteral("older"))}};
                 }));
    server.route("GET", base + QStringLiteral("pages"), read(listed("pages")));
    server.route("GET", base + QStringLiteral("helpers"), read(listed("helpers")));
    server.route("GET", base + QStringLiteral("tests"), read(listed("tests")));
    // Sent as stored, since this member is itself an object of several lists. No "ok" is added
    // here, nor to the summary.
    server.route("GET", base + QStringLiteral("files"),
                 read([](const QJsonObject& data) { return data.value(QStringLiteral("files")).toObject(); }));
    server.route("GET", QLatin1String(kSidePanelQuestionsPath), read([](const QJsonObject& data) {
                     return QJsonObject{{QStringLiteral("ok"), true},
                                        {QStringLiteral("questions"), data.value(QStringLiteral("questions"))}};
                 }));

    // The handler below registers more routes when it runs, long after this function has returned,
    // so it keeps a pointer to the server.
    HomeServer* host = &server;
    server.route("POST", base + QStringLiteral("todos"), signedIn([state, host, signedIn](const SimRequest& request) {
                     const QJsonObject body = request.json().toObject();
                     const QJsonObject session = body.value(QStringLiteral("session")).toObject();
                     // Trimmed before the check, so a text of nothing but spaces is refused as
                     // empty.
                     const QString text = panelText(body, "text").trimmed();
                     if (panelText(session, "machine").isEmpty() || panelText(session, "cli").isEmpty()
                         || panelText(session, "id").isEmpty())
                         return panelRefused(QStringLiteral("session is required"));
                     if (text.isEmpty()) return panelRefused(QStringLiteral("text is required"));
                     // Reached only after the checks, so a refused request neither creates a
                     // session nor uses up a number. The session comes from the body here, which
                     // is why querySession isn't used.
                     QJsonObject& data =
                         sessionData(*state, panelText(session, "machine"), panelText(session, "cli"), panelText(session, "id"));
                     // The first new to-do is "td-new-1" and the next "td-new-2", even when it
                     // goes to another session.
                     const QString id = QStringLiteral("td-new-%1").arg(state->nextTodo++);
                     const QJsonObject todo{{QStringLiteral("id"), id},
                                            {QStringLiteral("text"), text},
                                            {QStringLiteral("state"), QStringLiteral("needs_you")},
                                            {QStringLiteral("source"), QStringLiteral("vesk")},
                                            {QStringLiteral("for"), QStringLiteral("vesk")},
                                            {QStringLiteral("createdAt"), panelNow()}};
                     QJsonArray todos = data.value(QStringLiteral("todos")).toArray();
                     todos.prepend(todo);
                     data.insert(QStringLiteral("todos"), todos);
                     // Without this the new to-do would be listed but have no path to change it
                     // by.
                     routeTodo(*host, state, signedIn, id);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("todo"), todo}});
                 }));
    // These routes exist before any session does. They serve sessions opened later too, because
    // those copy the same ids from the fixture.
    for (const QJsonValue& v : state->fixture.value(QStringLiteral("todos")).toArray())
        routeTodo(server, state, signedIn, panelText(v.toObject(), "id"));
    for (const QJsonValue& v : state->fixture.value(QStringLiteral("tests")).toArray())
        routeTest(server, state, signedIn, panelText(v.toObject(), "id"));
}

} // namespace tolvane::homesim
