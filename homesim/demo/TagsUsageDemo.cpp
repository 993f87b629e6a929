/*
 * Answers a set of home server routes from fixtures and fixed values. On installation the fixtures
 * are read once into a single state object, and handlers hold that object through a shared
 * pointer, so a change made by a PUT shows in later reads. Session data is looked up by a key
 * joined from machine, CLI and id. Routes that need no stored data build their answer on the spot.
 * Each handler goes through the signedIn wrapper before it is registered.
 */
#include "homesim/demo/TagsUsageDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/demo/TerminalDemo.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <memory>

namespace tolvane::homesim {

namespace {

// One instance is shared by the handlers that need it. The default CLI, choices, usage figures and
// session rows are filled during installation and only read afterwards, while the links, the link
// counter, the titles and the OpenCode settings change with requests.
struct TagsUsageState {
    // A session has at most one link: inserting under an existing key replaces the earlier
    // summary.
    QHash<QString, QJsonObject> rudez;  // row key -> summary
    QString defaultCli;
    QJsonObject choices;
    // The figures are stored without machine, cli and id, since the key already carries them and
    // the answer takes them from the request.
    QHash<QString, QJsonObject> usage;  // row key -> figures
    QHash<QString, QString> openCodeTitles;
    // Keyed by the bare conversation id, unlike the row-keyed tables. A conversation that was
    // never written to has no entry and reads as an empty object.
    QHash<QString, QJsonObject> openCodeSettings;
    QJsonArray sessions;                // the demo session search rows
    // Advances only when a create succeeds, so ids run rz-1, rz-2 and so on, and a number is not
    // used again after its link is removed.
    int nextRudez = 1;
};

// A missing key or a value that is not a string yields an empty string, so callers check isEmpty()
// and need no separate test for absence or type.
QString demoText(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString();
}

// Stored and looked-up keys must both come from here, with the parts in this order: machine
// "server", cli "claude" and id "s1" give "server|claude|s1". The parts are not escaped or
// normalised, so a match is exact and case-sensitive.
QString demoRowKey(const QString& machine, const QString& cli, const QString& id)
{
    return machine + QLatin1Char('|') + cli + QLatin1Char('|') + id;
}

// Refusals carry ok=false and a readable error in the body as well as the HTTP status, which is
// 400 unless the caller passes another.
SimResponse demoRefused(const QString& message, int status = 400)
{
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}}, status);
}

// Builds the body shared by the read and the change route, so a client gets the resulting state
// back from a change without a second request.
QJsonObject rudezState(const TagsUsageState& state, const QString& key)
{
    QJsonObject body{{QStringLiteral("ok"), true},
                     {QStringLiteral("defaultCli"), state.defaultCli},
                     {QStringLiteral("choices"), state.choices}};
    // An unlinked session gets no "rudez" key at all, rather than a null or empty object. Clients
    // tell the two cases apart by the key's presence.
    if (const auto it = state.rudez.constFind(key); it != state.rudez.constEnd())
        body.insert(QStringLiteral("rudez"), *it);
    return body;
}

// Applies one of three actions, none, create or connect, to the link of the session named in the
// body, then answers with the same body a read would give. The refusing paths return before
// anything in the state is touched.
SimResponse changeRudez(TagsUsageState& state, const QJsonObject& body)
{
    const QJsonObject session = body.value(QStringLiteral("session")).toObject();
    const QString key = demoRowKey(demoText(session, "machine"), demoText(session, "cli"), demoText(session, "id"));
    // Without this check, requests lacking an id would share one key such as "server|claude|" and
    // overwrite each other's link.
    if (demoText(session, "id").isEmpty()) return demoRefused(QStringLiteral("session is required"));
    const QString action = demoText(body, "action");
    if (action == QLatin1String("none")) {
        // Removing a key that is not there does nothing, so unlinking twice succeeds both times.
        state.rudez.remove(key);
    } else if (action == QLatin1String("create")) {
        const QString cli = demoText(body, "cli");
        const QString model = demoText(body, "model");
        // This refusal is a bare ok=false with no error text, unlike the others in this function.
        // It comes before the insert, so the counter is not used up.
        if (cli.isEmpty()) return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}});
        // The new entry is placed on machine "server" whatever machine the session is on. The
        // first create for session "s1" yields id "rz-1" and title "RUDEZ for s1".
        state.rudez.insert(key, QJsonObject{{QStringLiteral("machine"), QStringLiteral("server")},
                                            {QStringLiteral("cli"), cli},
                                            {QStringLiteral("id"), QStringLiteral("rz-%1").arg(state.nextRudez++)},
                                            {QStringLiteral("title"), QStringLiteral("RUDEZ for %1").arg(demoText(session, "id"))},
                                            {QStringLiteral("model"), model}});
    } else if (action == QLatin1String("connect")) {
        // Links to the entry the client names. Machine, cli and id are copied from the request as
        // they stand, and the link is stored even if the entry is not among the choices.
        const QJsonObject ref = body.value(QStringLiteral("rudez")).toObject();
        QJsonObject summary{{QStringLiteral("machine"), ref.value(QStringLiteral("machine"))},
                            {QStringLiteral("cli"), ref.value(QStringLiteral("cli"))},
                            {QStringLiteral("id"), ref.value(QStringLiteral("id"))}};
        // The title is taken from the server's own choices and not from the request. Matching uses
        // id and machine together, since an id alone may recur on another machine. With no match
        // the summary stays without a title; with several, the last one wins.
        for (const QJsonValue& s : state.choices.value(QStringLiteral("sessions")).toArray()) {
            const QJsonObject choice = s.toObject();
            if (choice.value(QStringLiteral("id")) == ref.value(QStringLiteral("id"))
                && choice.value(QStringLiteral("machine")) == ref.value(QStringLiteral("machine")))
                summary.insert(QStringLiteral("title"), choice.value(QStringLiteral("title")));
        }
        state.rudez.insert(key, summary);
    } else {
        return demoRefused(QStringLiteral("unknown action %1").arg(action));
    }
    return SimResponse::json(rudezState(state, key));
}

// Gives the usage figures for one session. All three query values are needed because together they
// form the lookup key.
SimResponse usageOf(const TagsUsageState& state, const SimRequest& request)
{
    const QString machine = request.queryValue(QStringLiteral("machine"));
    const QString cli = request.queryValue(QStringLiteral("cli"));
    const QString id = request.queryValue(QStringLiteral("id"));
    if (machine.isEmpty() || cli.isEmpty() || id.isEmpty())
        return demoRefused(QStringLiteral("machine, cli and id are required"));
    QJsonObject body{{QStringLiteral("ok"), true},
                     {QStringLiteral("machine"), machine},
                     {QStringLiteral("cli"), cli},
                     {QStringLiteral("id"), id}};
    const auto it = state.usage.constFind(demoRowKey(machine, cli, id));
    // A session without figures is not an error: it answers as supported with zero tokens, so a
    // client can show an empty count.
    if (it == state.usage.constEnd()) {
        body.insert(QStringLiteral("supported"), true);
        body.insert(QStringLiteral("totalTokens"), 0);
        return SimResponse::json(body);
    }
    // Figures are laid over the base body, and insert replaces a key of the same name.
    // Installation strips machine, cli and id from the figures, so the values echoed from the
    // request survive. A figure named "ok" would override the one set above.
    for (auto f = it->constBegin(); f != it->constEnd(); ++f) body.insert(f.key(), f.value());
    return SimResponse::json(body);
}

QJsonArray openCodeCommands()
{
    return QJsonArray{
        QJsonObject{{QStringLiteral("name"), QStringLiteral("review")},
                    {QStringLiteral("description"), QStringLiteral("Review the working tree")},
                    {QStringLiteral("template"), QStringLiteral("Review the changes in $ARGUMENTS")}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("test")},
                    {QStringLiteral("description"), QStringLiteral("Run the test suite and fix failures")},
                    {QStringLiteral("template"), QStringLiteral("Run the tests. $ARGUMENTS")}}};
}

// Registers five routes for one conversation, with its id built into the path. It is called once
// per demo id, and the handlers capture the id by value because they outlive this call.
void installOpenCode(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn,
                     const std::shared_ptr<TagsUsageState>& state, const QString& id)
{
    const QString base = QStringLiteral("/api/home/opencode/sessions/") + id;
    server.route("PUT", base + QStringLiteral("/title"), signedIn([state, id](const SimRequest& request) {
                     const QJsonObject body = request.json().toObject();
                     // Trimming comes before the emptiness check, so a title of spaces only is
                     // refused and "  Build  " is stored and returned as "Build".
                     const QString title = demoText(body, "title").trimmed();
                     if (title.isEmpty()) return demoRefused(QStringLiteral("A title is required."));
                     state->openCodeTitles.insert(id, title);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("title"), title},
                                                          {QStringLiteral("machine"), body.value(QStringLiteral("machine"))},
                                                          {QStringLiteral("cli"), QStringLiteral("opencode")},
                                                          {QStringLiteral("id"), id}});
                 }));
    server.route("GET", base + QStringLiteral("/commands"), signedIn([](const SimRequest&) {
                     return SimResponse::json(QJsonObject{{QStringLiteral("commands"), openCodeCommands()}});
                 }));
    server.route("POST", base + QStringLiteral("/commands"), signedIn([](const SimRequest& request) {
                     const QJsonObject body = request.json().toObject();
                     // Only the type is checked: a missing or non-string command is refused, any
                     // string is accepted. Nothing is run and the state does not change.
                     if (!body.value(QStringLiteral("command")).isString())
                         return demoRefused(QStringLiteral("A command is required."));
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
                 }));
    server.route("GET", base + QStringLiteral("/settings"), signedIn([state, id](const SimRequest&) {
                     // Saved settings and defaults are sent side by side, not merged, so a client
                     // can tell a chosen value from a default one.
                     return SimResponse::json(
                         QJsonObject{{QStringLiteral("settings"), state->openCodeSettings.value(id)},
                                     {QStringLiteral("defaults"), QJsonObject{{QStringLiteral("model"), QStringLiteral("anthropic/claude-sonnet-4")}}},
                                     {QStringLiteral("availableAgents"), QJsonArray{QStringLiteral("build"), QStringLiteral("plan")}}});
                 }));
    server.route("PUT", base + QStringLiteral("/settings"), signedIn([state, id](const SimRequest& request) {
                     if (!request.json().isObject()) return demoRefused(QStringLiteral("Expected a JSON object"));
                     QJsonObject settings = state->openCodeSettings.value(id);
                     const QJsonObject body = request.json().toObject();
                     // The update is a shallow merge. With {"model":"a"} saved, sending
                     // {"agent":"plan"} leaves both keys. A nested object replaces the old one
                     // whole, and a key sent as null is stored as null instead of being removed.
                     for (auto it = body.constBegin(); it != body.constEnd(); ++it) settings.insert(it.key(), it.value());
                     state->openCodeSettings.insert(id, settings);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
                 }));
}

// Picks between two fixed conversations. The first listed chat id gets the backup one, and any
// other id gets the rate limit one, so a third listed id would repeat the second text. The user's
// content is a plain string while the assistant's is an array of typed blocks, which lets a client
// exercise both shapes.
QJsonObject chatTranscript(const QString& id)
{
    const bool first = id == QLatin1String(kDemoChatSessions[0]);
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("cli"), QStringLiteral("claude")},
        {QStringLiteral("title"), first ? QStringLiteral("Fix the nightly backup job") : QStringLiteral("Add rate limits to the public API")},
        {QStringLiteral("model"), QStringLiteral("claude-sonnet-4")},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                {QStringLiteral("content"), first ? QStringLiteral("Why did last night's backup stop at 3 GB?")
                                                                  : QStringLiteral("Limit the public API to 60 requests a minute.")},
                                {QStringLiteral("ts"), 1765956000}},
                    QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                {QStringLiteral("content"),
                                 QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                        {QStringLiteral("text"), first ? QStringLiteral("The disk quota was reached; I raised it and reran the job.")
                                                                                       : QStringLiteral("Added a token bucket per key with a 60/min refill.")}}}},
                                {QStringLiteral("ts"), 1765956042000LL}}}}};
}

} // namespace

void installTagsUsageDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn)
{
    // The handlers below copy this pointer, so the state lives on after this function returns, for
    // as long as a handler holds it.
    auto state = std::make_shared<TagsUsageState>();
    const QJsonObject rudez = DemoFleet::fixture(QStringLiteral("tagsusage/rudez"));
    state->defaultCli = demoText(rudez, "defaultCli");
    state->choices = rudez.value(QStringLiteral("choices")).toObject();
    // Seeds the links that exist before any request. Two fixture links for the same session leave
    // only the later one.
    for (const QJsonValue& v : rudez.value(QStringLiteral("links")).toArray()) {
        const QJsonObject link = v.toObject();
        const QJsonObject s = link.value(QStringLiteral("session")).toObject();
        state->rudez.insert(demoRowKey(demoText(s, "machine"), demoText(s, "cli"), demoText(s, "id")),
                            link.value(QStringLiteral("rudez")).toObject());
    }
    for (const QJsonValue& v : DemoFleet::fixture(QStringLiteral("tagsusage/usage")).value(QStringLiteral("usage")).toArray()) {
        QJsonObject figures = v.toObject();
        // The key has to be built before the three fields are removed, as it is made from them.
        const QString key = demoRowKey(demoText(figures, "machine"), demoText(figures, "cli"), demoText(figures, "id"));
        figures.remove(QStringLiteral("machine"));
        figures.remove(QStringLiteral("cli"));
        figures.remove(QStringLiteral("id"));
        state->usage.insert(key, figures);
    }
    state->sessions = DemoFleet::fixture(QStringLiteral("session-search")).value(QStringLiteral("sessions")).toArray();

    const QString rudezPath = QStringLiteral("/api/home/session-rudez");
    server.route("GET", rudezPath, signedIn([state](const SimRequest& request) {
                     const QString id = request.queryValue(QStringLiteral("id"));
                     if (id.isEmpty()) return demoRefused(QStringLiteral("machine, cli and id are required"));
                     return SimResponse::json(rudezState(*state, demoRowKey(request.queryValue(QStringLiteral("machine")),
                                                                            request.queryValue(QStringLiteral("cli")), id)));
                 }));
    server.route("PUT", rudezPath, signedIn([state](const SimRequest& request) {
                     // Without this check, a body that is not an object would turn into an empty
                     // one and be refused for a missing session instead.
                     if (!request.json().isObject()) return demoRefused(QStringLiteral("Expected a JSON object"));
                     return changeRudez(*state, request.json().toObject());
                 }));

    server.route("GET", QStringLiteral("/api/home/sessions/usage"),
                 signedIn([state](const SimRequest& request) { return usageOf(*state, request); }));

    for (const char* id : kDemoOpenCodeSessions) installOpenCode(server, signedIn, state, QString::fromLatin1(id));

    server.route("GET", QStringLiteral("/api/home/sessions"), signedIn([state](const SimRequest& request) {
                     const QString machine = request.queryValue(QStringLiteral("machine"));
                     const QString cli = request.queryValue(QStringLiteral("cli"));
                     QJsonArray sessions;
                     for (const QJsonValue& v : state->sessions) {
                         const QJsonObject row = v.toObject();
                         // Both values must equal the row's exactly. A query value left out is an
                         // empty string, not a wildcard, so it matches only rows whose own field
                         // is empty or absent. No match gives an empty list with ok=true.
                         if (demoText(row, "machine") != machine || demoText(row, "cli") != cli) continue;
                         // Rows are reshaped for this route: the stored title goes out as "label",
                         // and fields not listed here are left out.
                         sessions.append(QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("id"))},
                                                     {QStringLiteral("label"), row.value(QStringLiteral("title"))},
                                                     {QStringLiteral("cwd"), row.value(QStringLiteral("cwd"))},
                                                     {QStringLiteral("modified"), row.value(QStringLiteral("modified"))},
                                                     {QStringLiteral("lastUsedAt"), row.value(QStringLiteral("lastUsedAt"))}});
                     }
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("sessions"), sessions}});
                 }));

    server.route("GET", QStringLiteral("/api/recordings"), signedIn([](const SimRequest&) {
                     // The ":/" prefix names a Qt resource compiled into the program. size() works
                     // without opening it and gives 0 if the resource does not exist.
                     QFile cast(QStringLiteral(":/homesim/fixtures/terminal/") + QString::fromLatin1(kDemoRecordingFile));
                     return SimResponse::json(QJsonObject{
                         {QStringLiteral("ok"), true},
                         {QStringLiteral("recordings"),
                          QJsonArray{QJsonObject{{QStringLiteral("file"), QString::fromLatin1(kDemoRecordingFile)},
                                                 {QStringLiteral("size"), cast.size()},
                                                 {QStringLiteral("modified"), QStringLiteral("2026-12-17T08:30:15Z")}}}}});
                 }));

    server.route("GET", QStringLiteral("/api/fs/diff"), signedIn([](const SimRequest& request) {
                     const QString dir = request.queryValue(QStringLiteral("dir"));
                     if (dir.isEmpty()) return demoRefused(QStringLiteral("dir is required"));
                     // The path prefix alone decides whether a folder counts as a repository; no
                     // disk is read. The trailing slash matters: "/work/app" qualifies, while
                     // "/work" and "/workspace" do not and get git=false without status, stat or
                     // diff.
                     const bool git = dir.startsWith(QLatin1String("/work/"));
                     QJsonObject body{{QStringLiteral("ok"), true}, {QStringLiteral("dir"), dir}, {QStringLiteral("git"), git}};
                     if (git) {
                         body.insert(QStringLiteral("status"), QStringLiteral(" M src/resize.c\n?? notes.md\n"));
                         body.insert(QStringLiteral("stat"), QStringLiteral(" src/resize.c | 4 ++--\n 1 file changed, 2 insertions(+), 2 deletions(-)\n"));
                         body.insert(QStringLiteral("diff"), QStringLiteral("--- a/src/resize.c\n+++ b/src/resize.c\n@@ -10,2 +10,2 @@\n-    scale(img, 2);\n+    scale(img, factor);\n"));
                     }
                     return SimResponse::json(body);
                 }));

    // The CLI settings document and the fleet CLI update are the desktop
    // services demo's.
    server.route("POST", QStringLiteral("/api/home/dozozaziviz-sitrep"), signedIn([](const SimRequest&) {
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("message"), QStringLiteral("Sitrep queued for the supervisor.")}});
                 }));

    for (const char* id : kDemoChatSessions) {
        // A QString made for each pass and captured by value gives every route its own id.
        const QString sessionID = QString::fromLatin1(id);
        server.route("GET", QStringLiteral("/chat/api/sessions/") + sessionID,
                     signedIn([sessionID](const SimRequest&) { return SimResponse::json(chatTranscript(sessionID)); }));
    }
}

} // namespace tolvane::homesim
