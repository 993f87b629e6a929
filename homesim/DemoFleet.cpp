/*
 * Sets up a demo server on a HomeServer: sign-in and sign-out, a few answers read from bundled
 * fixtures, and the routes of many feature demos. A login with the right password stores a random
 * session value and sends it as a cookie; the signedIn wrapper looks that value up before it lets
 * a request through to its handler. The route handlers share one State with the DemoFleet, so they
 * keep working after it is destroyed. The order of the installers matters, because some replace
 * routes that earlier ones registered.
 */
#include "homesim/DemoFleet.h"

#include "homesim/HomeServer.h"
#include "homesim/demo/SettingsWebDemo.h"
#include "homesim/demo/AppShellDemo.h"
#include "homesim/demo/ChecksCleanupDemo.h"
#include "homesim/demo/RailRowsDemo.h"
#include "homesim/demo/RemoteTerminalsDemo.h"
#include "homesim/demo/LaunchLifecycleDemo.h"
#include "homesim/demo/OrganizerDemo.h"
#include "homesim/demo/SessionActionsDemo.h"
#include "homesim/demo/CLISignInDemo.h"
#include "homesim/demo/ConnectionsDemo.h"
#include "homesim/demo/ConnectorsDemo.h"
#include "homesim/demo/SettingsIntegrationsDemo.h"
#include "homesim/demo/GoogleDriveDemo.h"
#include "homesim/demo/HarnessManageDemo.h"
#include "homesim/demo/ComputerDemo.h"
#include "homesim/demo/MachineViewsDemo.h"
#include "homesim/demo/SidePanelDemo.h"
#include "homesim/demo/SupervisorDemo.h"
#include "homesim/demo/PagesDemo.h"
#include "homesim/demo/SkillsDemo.h"
#include "homesim/demo/TagsUsageDemo.h"
#include "homesim/demo/SessionModelsDemo.h"
#include "homesim/demo/DraftsDemo.h"
#include "homesim/demo/ComposerDemo.h"
#include "homesim/demo/DesktopServicesDemo.h"
#include "homesim/demo/DesktopUpdateDemo.h"
#include "homesim/demo/DiagnosticsDemo.h"
#include "homesim/demo/ConversationDemo.h"
#include "homesim/demo/TerminalDemo.h"
#include "homesim/demo/RecordingsDemo.h"
#include "homesim/demo/ShareLinksDemo.h"
#include "homesim/demo/AskCardsDemo.h"
#include "homesim/demo/InteractionDemo.h"
#include "homesim/demo/FleetStatusDemo.h"
#include "homesim/demo/TelemetryDemo.h"
#include "homesim/demo/NotifyFeedDemo.h"
#include "homesim/demo/AlertChecksDemo.h"
#include "homesim/demo/NotifySettingsDemo.h"
#include "homesim/demo/SettingsDemo.h"
#include "homesim/demo/FleetStoreDemo.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>

#include <stdexcept>

// Outside any namespace, as Q_INIT_RESOURCE requires: the fixtures live in a
// static library, so they must be registered explicitly.
static void initDemoFixtures()
{
    // The argument has to be the base name of the resource collection. Both fixture readers call
    // this themselves, so they can be used before any DemoFleet has been constructed.
    Q_INIT_RESOURCE(fixtures);
}

namespace tolvane::homesim {

// Held through a shared pointer that the handlers copy, so a login handled by one route is seen by
// all the others. A session value stays in the set until a logout removes it; nothing here lets it
// expire.
struct DemoFleet::State {
    QString password;
    QSet<QByteArray> sessions;
};

namespace {

// Eight 32-bit words give 256 random bits, written as 64 hex digits. Hex contains no semicolon,
// equals sign or space, so the value passes through the Cookie header and sessionCookie unchanged.
QByteArray newSessionValue()
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

// One answer for both a missing cookie and an unknown session value.
SimResponse notSignedIn()
{
    return SimResponse::error(401, QStringLiteral("Not signed in"));
}

} // namespace

DemoFleet::DemoFleet(QString password) : m_state(std::make_shared<State>())
{
    initDemoFixtures();
    m_state->password = std::move(password);
}

// Releases only this object's share of the State; installed handlers hold their own.
DemoFleet::~DemoFleet() = default;

QByteArray DemoFleet::fixtureFile(const QString& path)
{
    initDemoFixtures();
    QFile file(QStringLiteral(":/homesim/fixtures/") + path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing demo fixture " + path.toStdString());
    return file.readAll();
}

// Reads and parses anew on each call. As install() calls it while registering routes, a missing or
// broken fixture used there stops the setup with an exception instead of spoiling a later answer.
QJsonObject DemoFleet::fixture(const QString& name)
{
    initDemoFixtures();
    QFile file(QStringLiteral(":/homesim/fixtures/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("missing demo fixture " + name.toStdString());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    // A valid array is refused too: object() would turn it into an empty object, and the route
    // would answer {} without any sign of the mistake.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw std::runtime_error("demo fixture " + name.toStdString() + " is not a JSON object");
    return doc.object();
}

// Combines two fixtures: the first gives the ids of the local machines, the second the sessions,
// of which only live ones on those machines are kept. A row with cli "x" and id "42" gives the
// name x-42. Names follow the order of the fixture and are not checked for duplicates.
QStringList DemoFleet::localTmuxNames()
{
    QSet<QString> local;
    for (const QJsonValue& machine : fixture(QStringLiteral("machines")).value(QStringLiteral("machines")).toArray())
        if (machine.toObject().value(QStringLiteral("local")).toBool())
            local.insert(machine.toObject().value(QStringLiteral("id")).toString());
    QStringList names;
    for (const QJsonValue& value : fixture(QStringLiteral("session-search")).value(QStringLiteral("sessions")).toArray()) {
        const QJsonObject row = value.toObject();
        // A missing live field reads as false, so such a row is left out.
        if (!local.contains(row.value(QStringLiteral("machine")).toString()) || !row.value(QStringLiteral("live")).toBool())
            continue;
        names.append(row.value(QStringLiteral("cli")).toString() + QLatin1Char('-') + row.value(QStringLiteral("id")).toString());
    }
    return names;
}

bool DemoFleet::isSameOriginOrAbsent(const SimRequest& request)
{
    // Clients other than browsers usually send no Origin header, and they must still be able to
    // sign in.
    if (!request.headers.contains("origin")) return true;
    const QByteArray origin = request.header("origin").trimmed();
    const QByteArray host = request.header("host").trimmed();
    // The TLS listener passes its requests on unchanged: its pages say https.
    return !host.isEmpty()
           && (origin.compare("http://" + host, Qt::CaseInsensitive) == 0 || origin.compare("https://" + host, Qt::CaseInsensitive) == 0);
}

// Returns the value of the first cookie with the session name, or an empty array when there is
// none. Callers treat an empty result as not signed in.
QByteArray DemoFleet::sessionCookie(const SimRequest& request)
{
    // The equals sign belongs to the prefix, so a cookie whose longer name merely begins with the
    // session name does not match.
    const QByteArray prefix = QByteArray(kCookieName) + '=';
    const QList<QByteArray> pieces = request.header("cookie").split(';');
    for (const QByteArray& piece : pieces) {
        const QByteArray trimmed = piece.trimmed();
        if (trimmed.startsWith(prefix)) return trimmed.mid(prefix.size());
    }
    return {};
}

// Makes the same test as the route wrapper in install(), for callers that already hold a cookie
// value.
bool DemoFleet::isSignedIn(const QByteArray& cookieValue) const
{
    return !cookieValue.isEmpty() && m_state->sessions.contains(cookieValue);
}

void DemoFleet::install(HomeServer& server) const
{
    // Handlers capture this copy and not the DemoFleet itself, whose lifetime they do not depend
    // on. It also lets a const method register handlers that change the sessions.
    const std::shared_ptr<State> state = m_state;
    const QByteArray cookieName(kCookieName);

    server.route("POST", QStringLiteral("/api/auth/login"), [state, cookieName](const SimRequest& request) {
        // Only a JSON body from this origin (or from no page at all) signs in,
        // so no other page in a browser can post a form here.
        const QByteArray contentType = request.header("content-type").split(';').first().trimmed().toLower();
        // Parameters and letter case are gone by now, so "Application/JSON; charset=utf-8" is
        // accepted. This and the origin check come before the body is read.
        if (contentType != "application/json")
            return SimResponse::error(415, QStringLiteral("Expected Content-Type application/json"));
        if (!isSameOriginOrAbsent(request)) return SimResponse::error(403, QStringLiteral("Cross-origin sign-in refused"));
        // A body that is not an object becomes an empty one here, so both fields are missing and
        // the request ends in the 400 below.
        const QJsonObject body = request.json().toObject();
        const QJsonValue user = body.value(QStringLiteral("user"));
        const QJsonValue password = body.value(QStringLiteral("password"));
        // The type has to be tested before toString(), which turns a number into an empty string
        // and would make a malformed request look like a wrong password.
        if (!user.isString() || !password.isString())
            return SimResponse::error(400, QStringLiteral("Expected a JSON body with user and password"));
        // Any user name that is not empty will do; the password alone decides.
        if (user.toString().isEmpty() || password.toString() != state->password)
            return SimResponse::error(401, QStringLiteral("invalid credentials"));
        // Each login adds a session and leaves the earlier ones in place, so several clients can
        // be signed in at once.
        const QByteArray value = newSessionValue();
        state->sessions.insert(value);
        SimResponse response = SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("user"), user}});
        // Path=/ makes the browser send the cookie to every route, not just those under /api/auth.
        // No lifetime is given, so the browser treats it as a session cookie.
        response.withHeader("Set-Cookie", cookieName + '=' + value + "; Path=/; HttpOnly; SameSite=Strict");
        return response;
    });

    server.route("POST", QStringLiteral("/api/auth/logout"), [state, cookieName](const SimRequest& request) {
        // Removing an unknown or empty value does nothing, so signing out twice, or without a
        // session, also answers ok.
        state->sessions.remove(sessionCookie(request));
        SimResponse response = SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
        // Max-Age=0 tells the browser to drop the cookie; name and path must match those set at
        // login, or the old cookie would stay. The session itself has already ended with the
        // removal above.
        response.withHeader("Set-Cookie", cookieName + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict");
        return response;
    });

    // Every home route asks for a signed-in session, as the real server does.
    const auto signedIn = [state](std::function<SimResponse(const SimRequest&)> handler) {
        // The lookup happens on each request, not at registration, so a logout takes effect from
        // the next request on. The wrapped handler moves into the closure and lives as long as the
        // route.
        return [state, handler = std::move(handler)](const SimRequest& request) {
            const QByteArray cookie = sessionCookie(request);
            if (cookie.isEmpty() || !state->sessions.contains(cookie)) return notSignedIn();
            return handler(request);
        };
    };
    const auto fixtureAnswer = [](const QString& name) {
        // Read once, when the route is registered; each request then gets the same body without
        // touching the resource again.
        const QJsonObject body = fixture(name);
        return [body](const SimRequest&) { return SimResponse::json(body); };
    };

    server.route("GET", QStringLiteral("/api/home/health"), signedIn(fixtureAnswer(QStringLiteral("health"))));
    server.route("GET", QStringLiteral("/api/home/machines"), signedIn(fixtureAnswer(QStringLiteral("machines"))));

    const QJsonObject sessions = fixture(QStringLiteral("session-search"));
    server.route("GET", QStringLiteral("/api/home/session-search"), signedIn([sessions](const SimRequest&) {
                     // Each request stamps its own copy with the current time, leaving the
                     // captured fixture as it was loaded.
                     QJsonObject body = sessions;
                     body.insert(QStringLiteral("generatedAt"),
                                 QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
                     return SimResponse::json(body);
                 }));
    installSessionActionsDemo(server, signedIn);
    installLaunchLifecycleDemo(server, signedIn);
    // With --sessions N the organizer's search route (fixture plus generated rows) replaces the one above.
    installOrganizerDemo(server, signedIn);
    installDraftsDemo(server, signedIn);
    installComposerDemo(server, signedIn);
    installConversationDemo(server, signedIn);
    installTagsUsageDemo(server, signedIn);
    installPagesDemo(server, signedIn);

    installTerminalDemo(server, signedIn);
    // After the terminal and tags demos: the recordings list replaces theirs.
    installRecordingsDemo(server, signedIn);
    installShareLinksDemo(server, signedIn);
    installDesktopServicesDemo(server, signedIn);
    installDesktopUpdateDemo(server, signedIn);
    installDiagnosticsDemo(server, signedIn);
    installSettingsDemo(server, signedIn);
    installFleetStoreDemo(server, signedIn);
    installChecksCleanupDemo(server, signedIn);
    installAppShellDemo(server, signedIn);
    installRailRowsDemo(server, signedIn);
    installRemoteTerminalsDemo(server, signedIn);
    installSessionModelsDemo(server, signedIn);
    installSidePanelDemo(server, signedIn);
    installSupervisorDemo(server, signedIn);
    installInteractionDemo(server, signedIn);
    installAskCardsDemo(server, signedIn);
    installNotifyFeedDemo(server, signedIn);
    installFleetStatusDemo(server, signedIn);
    installTelemetryDemo(server, signedIn);
    installNotifySettingsDemo(server, signedIn);
    installAlertChecksDemo(server, signedIn);
    installConnectionsDemo(server, signedIn);
    // The returned pointer is passed on to installSettingsIntegrationsDemo, so the connectors have
    // to be installed before it.
    const std::shared_ptr<QJsonObject> mcpServers = installConnectorsDemo(server, signedIn);
    installGoogleDriveDemo(server, signedIn);
    // CLI management shares its state with the catalogue and the sign-in matrix.
    const auto harnesses = std::make_shared<HarnessDemoState>();
    // The callback holds a share of the harness state, so it can still decorate the matrix after
    // install() has returned. The harness demo on the next line receives the same object.
    installCLISignInDemo(server, signedIn, [harnesses](QJsonObject& matrix) { harnesses->decorateMatrix(matrix); });
    installHarnessManageDemo(server, signedIn, harnesses);
    // After the harness demo: the helper model list owns the whole route, the lookup model included.
    installSettingsIntegrationsDemo(server, signedIn, mcpServers);
    installComputerDemo(server, signedIn);
    installSkillsDemo(server, signedIn);
    // After the Computer demo: its repair route gives way to the machine list's own.
    installMachineViewsDemo(server, signedIn);
    // This demo takes a yes-or-no check in place of the signedIn wrapper. The lambda repeats the
    // test of isSignedIn() on the shared state, because calling the method would tie the route to
    // this object.
    installSettingsWebDemo(server, [state](const SimRequest& request) {
        const QByteArray cookie = sessionCookie(request);
        return !cookie.isEmpty() && state->sessions.contains(cookie);
    });
}

} // namespace tolvane::homesim
