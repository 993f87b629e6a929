/*
 * Answers the desktop's settings, dictation, OpenCode session, catalogue and provider calls,
 * mostly from one in-memory state. The installer creates that state and its handlers share it
 * through a captured shared_ptr, so a PUT shows in the next GET and a new install starts again
 * from the defaults. A settings save goes through putSettings, which checks a body before it
 * changes anything, and settingsDocument builds the document that reads and most saves answer
 * with. The automatic-update setting is also handed to the CLI updates demo, at install and after
 * a save, so both hold the same value.
 */
#include "homesim/demo/DesktopServicesDemo.h"

#include "homesim/demo/CLIUpdatesDemo.h"
#include "homesim/demo/HarnessManageDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QUuid>

#include <memory>

namespace tolvane::homesim {

namespace {

struct DesktopServicesState {
    QJsonObject settings{{QStringLiteral("claude"), QStringLiteral("--model sonnet")}, {QStringLiteral("codex"), QString()}};
    QJsonObject resumeArgs{{QStringLiteral("claude"), QStringLiteral("--continue")}};
    // CLI name to model text; stays empty until a full save sends "models".
    QJsonObject models;
    bool importPreexisting = true;
    bool reconnectOnRestart = true;
    // Held as raw JSON: a full save stores the sent value without a type check, so a number, a
    // text or null comes back just as it went in.
    QJsonValue reopenWindowDays = 7;
    QJsonObject cliAutoUpdate{{QStringLiteral("enabled"), false}, {QStringLiteral("hour"), 4}};
    QJsonObject dozozaziviz{{QStringLiteral("enabled"), false}, {QStringLiteral("intervalMin"), 30}};
    // Platform name to its override object. An entry exists only while an override is set; removal
    // deletes the key instead of storing null.
    QJsonObject platforms;
    // Newest first, because new sessions are prepended.
    QJsonArray openCode;
    /// The owner's dictation words ({"heard","write"} each).
    QJsonArray dictationWords{QJsonObject{{QStringLiteral("heard"), QStringLiteral("tolvane")},
                                          {QStringLiteral("write"), QStringLiteral("Tolvane")}},
                              QJsonObject{{QStringLiteral("heard"), QStringLiteral("jason")},
                                          {QStringLiteral("write"), QStringLiteral("JSON")}},
                              QJsonObject{{QStringLiteral("heard"), QStringLiteral("new york")},
                                          {QStringLiteral("write"), QStringLiteral("NYC")}}};
};

// Member names with a meaning of their own in a flat save. putSettings takes other text members
// for CLI arguments, so a new named setting must be listed here too, or a text sent under its name
// would also land in "settings".
const QStringList& desktopSettingsMembers()
{
    static const QStringList members{QStringLiteral("importPreexisting"), QStringLiteral("reconnectOnRestart"),
                                     QStringLiteral("resumeArgs"),        QStringLiteral("models"),
                                     QStringLiteral("reopenWindowDays"),  QStringLiteral("cliAutoUpdate"),
                                     QStringLiteral("dozozaziviz")};
    return members;
}

// Overrides are listed under "platforms" as stored and are not merged into the shared values, so a
// client has to apply its own platform's entry.
QJsonObject settingsDocument(const DesktopServicesState& s)
{
    return QJsonObject{{QStringLiteral("ok"), true},
                       {QStringLiteral("settings"), s.settings},
                       {QStringLiteral("models"), s.models},
                       {QStringLiteral("resumeArgs"), s.resumeArgs},
                       {QStringLiteral("importPreexisting"), s.importPreexisting},
                       {QStringLiteral("reconnectOnRestart"), s.reconnectOnRestart},
                       {QStringLiteral("reopenWindowDays"), s.reopenWindowDays},
                       {QStringLiteral("cliAutoUpdate"), s.cliAutoUpdate},
                       {QStringLiteral("platforms"), s.platforms},
                       {QStringLiteral("dozozaziviz"), s.dozozaziviz}};
}

// True for an object whose values are all texts. An empty object passes, while a missing member
// (an undefined value) fails the first test, so callers can use this to require the member as
// well.
bool isTextMap(const QJsonValue& v)
{
    if (!v.isObject()) return false;
    const QJsonObject o = v.toObject();
    return std::all_of(o.begin(), o.end(), [](const QJsonValueConstRef& e) { return e.isString(); });
}

// Tells three kinds of save apart, in this order: a body with "platform", a body holding only
// "cliAutoUpdate", and a full save. The first match wins, so a platform save ignores flat members
// sent along with it. Each kind returns its error before it writes to the state, so a refused save
// leaves the old settings whole.
SimResponse putSettings(DesktopServicesState& s, const SimRequest& request)
{
    const QJsonValue parsed = request.json();
    if (!parsed.isObject()) return SimResponse::error(400, QStringLiteral("Expected a JSON object"));
    const QJsonObject body = parsed.toObject();
    if (body.contains(QStringLiteral("platform"))) {
        const QJsonValue platform = body.value(QStringLiteral("platform"));
        const QJsonValue override = body.value(QStringLiteral("platformSettings"));
        // A missing "platformSettings" is undefined, which is neither null nor an object, and gets
        // a 400. Removing an override therefore takes an explicit null, and a forgotten member
        // cannot delete one by accident.
        if (!platform.isString() || platform.toString().isEmpty() || !(override.isNull() || override.isObject()))
            return SimResponse::error(400, QStringLiteral("Expected platform and platformSettings"));
        if (override.isNull()) s.platforms.remove(platform.toString());
        else s.platforms.insert(platform.toString(), override);
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    // The size test matters because a full save may carry "cliAutoUpdate" too. Without this branch
    // the lone switch would fail below for want of "importPreexisting" and "resumeArgs".
    if (body.size() == 1 && body.value(QStringLiteral("cliAutoUpdate")).isObject()) {
        // The automatic-update switch saves that member alone.
        s.cliAutoUpdate = body.value(QStringLiteral("cliAutoUpdate")).toObject();
        return SimResponse::json(settingsDocument(s));
    }
    const QJsonValue resume = body.value(QStringLiteral("resumeArgs"));
    if (!body.value(QStringLiteral("importPreexisting")).isBool() || !isTextMap(resume))
        return SimResponse::error(400, QStringLiteral("Expected importPreexisting and resumeArgs"));
    // "models" is optional, but when present it must be well formed. This is the last check; the
    // state is written only from here on.
    if (body.contains(QStringLiteral("models")) && !isTextMap(body.value(QStringLiteral("models"))))
        return SimResponse::error(400, QStringLiteral("models must map CLIs to texts"));
    s.importPreexisting = body.value(QStringLiteral("importPreexisting")).toBool();
    // Optional members of the wrong type are skipped without an error, and the earlier value
    // stays.
    if (body.value(QStringLiteral("reconnectOnRestart")).isBool())
        s.reconnectOnRestart = body.value(QStringLiteral("reconnectOnRestart")).toBool();
    s.resumeArgs = resume.toObject();
    if (body.contains(QStringLiteral("models"))) s.models = body.value(QStringLiteral("models")).toObject();
    if (body.contains(QStringLiteral("reopenWindowDays"))) s.reopenWindowDays = body.value(QStringLiteral("reopenWindowDays"));
    if (body.value(QStringLiteral("cliAutoUpdate")).isObject()) s.cliAutoUpdate = body.value(QStringLiteral("cliAutoUpdate")).toObject();
    if (body.value(QStringLiteral("dozozaziviz")).isObject()) s.dozozaziviz = body.value(QStringLiteral("dozozaziviz")).toObject();
    // The CLI arguments are rebuilt from this body, not merged: a CLI left out loses its entry.
    // With {"importPreexisting":true,"resumeArgs":{},"claude":"--model opus"} the first two are
    // listed names and are skipped, "claude" is kept, and the initial "codex" entry is gone.
    // Unlisted members that are not texts are dropped.
    QJsonObject settings;
    for (auto it = body.begin(); it != body.end(); ++it)
        if (!desktopSettingsMembers().contains(it.key()) && it.value().isString()) settings.insert(it.key(), it.value());
    s.settings = settings;
    return SimResponse::json(settingsDocument(s));
}

} // namespace

void installDesktopServicesDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    auto state = std::make_shared<DesktopServicesState>();

    server.route("GET", QStringLiteral("/api/cli-settings"),
                 signedIn([state](const SimRequest&) { return SimResponse::json(settingsDocument(*state)); }));
    // The fleet update and schedule routes (the plain "{}" update included) come with it.
    installCLIUpdatesDemo(server, signedIn);
    // The PUT handler keeps this plain pointer, so the server has to outlive any call of the
    // handler.
    HomeServer* serverRef = &server;
    // Hands over the initial setting, so that the schedule agrees with the settings document
    // before the first save.
    CLIUpdatesDemo::setAutoUpdate(server, state->cliAutoUpdate);
    server.route("PUT", QStringLiteral("/api/cli-settings"), signedIn([state, serverRef](const SimRequest& request) {
        SimResponse answer = putSettings(*state, request);
        // Runs after refused saves as well, where it passes on the unchanged setting.
        CLIUpdatesDemo::setAutoUpdate(*serverRef, state->cliAutoUpdate); // the schedule follows the saved setting
        return answer;
    }));

    // The owner's dictation words: read the list, or replace it as a whole.
    server.route("GET", QStringLiteral("/api/home/dictation-words"), signedIn([state](const SimRequest&) {
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("words"), state->dictationWords}});
    }));
    server.route("PUT", QStringLiteral("/api/home/dictation-words"), signedIn([state](const SimRequest& request) {
        // A body that is not an object turns into an empty one here, so it ends in the same 400 as
        // a missing "words". The entries themselves are stored as sent.
        const QJsonValue words = request.json().toObject().value(QStringLiteral("words"));
        if (!words.isArray()) return SimResponse::error(400, QStringLiteral("words must be a list"));
        state->dictationWords = words.toArray();
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("words"), state->dictationWords}});
    }));

    server.route("GET", QStringLiteral("/api/home/opencode/sessions"), signedIn([state](const SimRequest&) {
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("sessions"), state->openCode}});
    }));
    server.route("POST", QStringLiteral("/api/home/opencode/sessions"), signedIn([state](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        const QJsonValue workspace = body.value(QStringLiteral("workspace"));
        // This refusal is a JSON answer with "ok" false and a message, unlike the 400 errors of
        // the routes above.
        if (!workspace.isString() || workspace.toString().isEmpty())
            return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("workspace is required")}});
        // Id128 gives 32 hex digits without braces or dashes; the first 12 after "ses_" make an id
        // of 16 characters.
        QJsonObject session{{QStringLiteral("id"), QStringLiteral("ses_") + QUuid::createUuid().toString(QUuid::Id128).left(12)},
                            {QStringLiteral("title"), body.value(QStringLiteral("title")).toString(QStringLiteral("New conversation"))},
                            {QStringLiteral("workspace"), workspace},
                            {QStringLiteral("updatedAt"), QDateTime::currentMSecsSinceEpoch()}};
        // "model" appears in the session only when a text was sent, so readers must expect it to
        // be absent.
        if (body.value(QStringLiteral("model")).isString()) session.insert(QStringLiteral("model"), body.value(QStringLiteral("model")));
        state->openCode.prepend(session);
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("session"), session}});
    }));

    server.route("GET", QStringLiteral("/api/home/harnesses/catalog"), signedIn([](const SimRequest& request) {
        QJsonObject catalog = DemoFleet::fixture(QStringLiteral("desktop-services/harness-catalog"));
        // Read before the catalogue is moved into the call below, since a moved-from object can no
        // longer be relied on for its content.
        const QString revision = catalog.value(QStringLiteral("revision")).toString();
        return harnessCatalogAnswer(request, std::move(catalog), revision);
    }));
    // A CLI picture the catalogue points to; public, as the app fetches it without a cookie.
    server.route("GET", QStringLiteral("/demo/cli-icons/crush.png"), [](const SimRequest&) {
        return SimResponse::text(DemoFleet::fixtureFile(QStringLiteral("cli-icons/crush.png")), 200, "image/png");
    });
    server.route("GET", QStringLiteral("/api/home/hosted-provider"), signedIn([](const SimRequest&) {
        return SimResponse::json(QJsonObject{{QStringLiteral("provider"), QStringLiteral("nanogpt")}});
    }));
}

} // namespace tolvane::homesim
