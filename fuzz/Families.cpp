#include "fuzz/Families.h"

#include "fuzz/Decoders.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/cli/CLISignInRefusal.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/PercentEscaping.h"
#include "TolvaneKit/networking/ServerFailure.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include "TolvaneKit/networking/streams/SSEEventAssembler.h"
#include "TolvaneKit/networking/streams/SSELineSplitter.h"
#include "TolvaneKit/networking/streams/SessionConversationSSEDecoder.h"
#include "TolvaneKit/networking/streams/TtydProtocol.h"

#include <QtCore/QUrl>

#include <functional>
#include <limits>

namespace tolvane::fuzz {

namespace {

std::string text(const QString& s)
{
    return s.toStdString();
}

// ---- every fromJson type ----------------------------------------------------

QByteArray makeJson(const QList<QByteArray>& seeds, Random& random)
{
    return mutateJson(random.pick(seeds), random);
}

void runJson(const QByteArray& input, Random& random)
{
    QJsonValue value;
    try {
        value = json::parse(input);
    } catch (const JsonError&) {
        return; // refused with its error: fine
    }
    // The whole document, and now and then one member of it, to every decoder.
    QList<QJsonValue> values{value};
    if (value.isObject() && !value.toObject().isEmpty()) {
        const QJsonObject object = value.toObject();
        values.append(object.value(object.keys().at(random.below(object.size()))));
    } else if (value.isArray() && !value.toArray().isEmpty()) {
        const QJsonArray array = value.toArray();
        values.append(array.at(random.below(array.size())));
    }
    for (const QJsonValue& v : values) {
        for (const Decoder& decoder : decoders()) {
            try {
                decoder.decode(v);
            } catch (const JsonError&) {
            } catch (const std::exception& e) {
                throw Finding(std::string(decoder.name) + " threw something other than JsonError: " + e.what());
            }
        }
    }
}

// ---- the event-stream line splitter and decoder -----------------------------

QByteArray makeStream(const QList<QByteArray>& seeds, Random& random)
{
    static const QList<QByteArray> kinds{"session-event", "cursor", "ping", "", "session-event "};
    QByteArray stream;
    const int events = 1 + int(random.below(6));
    for (int i = 0; i < events; ++i) {
        const QByteArray kind = random.pick(kinds);
        if (!kind.isEmpty() || random.chance(2)) stream += "event: " + kind + '\n';
        QByteArray data = random.chance(3) ? mutateJson(random.pick(seeds), random) : random.pick(seeds);
        if (kind == "cursor" && random.chance(2)) data = R"({"nextCursor":"c1","hasMore":true})";
        for (const QByteArray& line : data.split('\n')) stream += (random.chance(2) ? "data: " : "data:") + line + '\n';
        if (random.chance(8)) stream += ": comment\n";
        stream += random.chance(6) ? "\r\n" : "\n";
    }
    return random.chance(4) ? mutateBytes(stream, random) : stream;
}

void runStream(const QByteArray& input, Random& random)
{
    // Small bounds now and then, so the limits are reached as well.
    const bool small = random.chance(4);
    SSELineSplitter splitter(small ? 64 : SSELineSplitter::kMaxLineBytes);
    SSEEventAssembler decoder(small ? 128 : SSEEventAssembler::kMaxEventDataBytes,
                              input.size() % 2 ? SSEEventAssembler::DataText::trimBlanks : SSEEventAssembler::DataText::oneSpace);
    const auto onLine = [&](const QString& line) {
        try {
            if (const std::optional<SSEEvent> event = decoder.consume(line)) (void)SessionConversationSSEDecoder::frameOf(*event);
        } catch (const JsonError&) {
            if (!decoder.isIdle()) throw Finding("the decoder was not idle after a malformed event");
        }
        return true;
    };
    try {
        qsizetype at = 0;
        while (at < input.size()) {
            const qsizetype n = std::min<qsizetype>(input.size() - at, 1 + random.below(random.chance(2) ? 8 : 4096));
            splitter.feed(QByteArrayView(input).sliced(at, n), onLine);
            at += n;
        }
        splitter.finish(onLine);
    } catch (const SSELineTooLongError&) {
    } catch (const SSEEventTooLargeError&) {
        if (!decoder.isIdle()) throw Finding("the decoder was not idle after an event over its bound");
    }
    if (decoder.retainedBytes() > SSEEventAssembler::kKeptBufferBytes)
        throw Finding("a large event's buffer was kept");
}

// ---- the terminal frame codec -----------------------------------------------

QByteArray makeFrame(const QList<QByteArray>& seeds, Random& random)
{
    QByteArray payload = random.chance(2) ? randomBytes(random, random.below(64)) : random.pick(seeds).left(256);
    payload.prepend(char(random.chance(2) ? '0' + random.below(3) : random.next() & 0xFF));
    return random.chance(3) ? mutateBytes(payload, random) : payload;
}

void runFrame(const QByteArray& input, Random& random)
{
    (void)TtydProtocol::decode(input);
    const QString typed = QString::fromUtf8(input);
    const QByteArray out = TtydProtocol::encodeInput(typed);
    if (out.isEmpty() || out.at(0) != '0') throw Finding("input frame without its type byte");
    (void)TtydProtocol::encodeInputBytes(input);
    static const QList<qint64> sizes{0, -1, 1, 80, 65535, 65536, std::numeric_limits<qint64>::max(),
                                     std::numeric_limits<qint64>::min()};
    (void)TtydProtocol::encodeResize(random.pick(sizes), random.pick(sizes));
    (void)TtydProtocol::handshake(typed, random.pick(sizes), random.pick(sizes));
}

// ---- error bodies -----------------------------------------------------------

QByteArray makeErrorBody(const QList<QByteArray>& seeds, Random& random)
{
    static const QList<QByteArray> bodies{
        R"({"error":"Machine is busy"})", R"({"error":{"message":"nested"}})", R"({"message":"  spaced  "})",
        "<!DOCTYPE html><html><body>Restarting</body></html>", "<TITLE>x", "Bad gateway", "",
        R"({"error":"Sign-in already running","code":"busy","startAgain":true})"};
    const QByteArray base = random.chance(3) ? random.pick(seeds) : random.pick(bodies);
    return random.chance(2) ? mutateJson(base, random) : mutateBytes(base, random);
}

void runErrorBody(const QByteArray& input, Random& random)
{
    static const QList<int> statuses{0, 200, 302, 400, 401, 403, 404, 408, 409, 429, 500, 502, 503, 504, 599, -1, 99999};
    const int status = random.pick(statuses);
    const QString body = QString::fromUtf8(input);
    (void)APIError::serverError(body);
    const QString kept = APIError::errorBodyText(input);
    if (kept.toUtf8().size() > 500) throw Finding("an error body kept more than 500 bytes");
    (void)APIError::containsHTMLMarker(body);
    (void)APIError::isRestart(status, body);
    const APIError error = APIError::fromResponse(status, input);
    (void)error.errorDescription();
    static const QList<std::optional<QString>> finalPaths{std::nullopt, QStringLiteral("/login"), QStringLiteral("/")};
    const ServerFailure failure = ServerFailure::classify(status, input, random.pick(finalPaths));
    (void)failure;
    (void)CLISignInRefusal::from(body);
}

// ---- route builders ---------------------------------------------------------

struct PathRoute {
    QString prefix;
    QString suffix;
    bool queryEscaped;
    std::function<Endpoint(const QString&)> build;
};

const QList<PathRoute>& pathRoutes()
{
    using E = Endpoint;
    static const QList<PathRoute> routes{
        {"/api/home/ask-cards/", "/answer", false, [](const QString& id) { return E::askCardAnswer(id); }},
        {"/api/home/ask-cards/", "/decline", false, [](const QString& id) { return E::askCardDecline(id); }},
        {"/api/home/ask-cards/", "/dismiss", false, [](const QString& id) { return E::askCardDismiss(id); }},
        {"/api/home/connections/", "", false, [](const QString& id) { return E::connection(id); }},
        {"/api/home/connections/", "/enabled", false, [](const QString& id) { return E::connectionEnabled(id); }},
        {"/api/home/connections/", "/test", false, [](const QString& id) { return E::connectionTest(id); }},
        {"/api/home/mcp/servers/", "/tools", false, [](const QString& id) { return E::mcpServerTools(id); }},
        {"/api/home/notify/audit/", "", true, [](const QString& id) { return E::notifyAuditItem(id); }},
        {"/api/home/notify/audit/", "/feedback", true, [](const QString& id) { return E::notifyAuditFeedback(id); }},
        {"/api/home/notify/audit/", "/recheck", true, [](const QString& id) { return E::notifyAuditRecheck(id); }},
        {"/api/home/opencode/sessions/", "/commands", false, [](const QString& id) { return E::openCodeCommands(id); }},
        {"/api/home/opencode/sessions/", "/settings", false, [](const QString& id) { return E::openCodeSettings(id); }},
        {"/api/home/opencode/sessions/", "/title", false, [](const QString& id) { return E::openCodeTitle(id); }},
        {"/api/home/pages/", "", true, [](const QString& id) { return E::page(id); }},
        {"/api/home/pages/", "/open?format=json", true, [](const QString& id) { return E::pageOpen(id); }},
        {"/api/home/tolvane-subscriptions/login/", "", false, [](const QString& id) { return E::subscriptionsLoginState(id); }},
        {"/api/recordings/", "", false, [](const QString& id) { return E::recording(id); }},
        {"/api/sessions/", "", false, [](const QString& id) { return E::sessionKill(id); }},
        {"/api/sessions/", "/title", false, [](const QString& id) { return E::sessionTitle(id); }},
        {"/chat/api/sessions/", "", false, [](const QString& id) { return E::chatSession(id); }},
        {"/chat/api/sessions/", "/title", false, [](const QString& id) { return E::chatSessionTitle(id); }},
        {"/t/home/", "/token", false, [](const QString& id) { return E::terminalToken(MachineID(id)); }},
        {"/api/home/machines/", "/connection", false, [](const QString& id) { return E::machineConnection(id); }},
        {"/api/home/machines/", "/reconnect", false, [](const QString& id) { return E::machineReconnect(id); }},
    };
    return routes;
}

QByteArray makeRouteId(const QList<QByteArray>& seeds, Random& random)
{
    if (random.chance(2)) return hostileText(random).toUtf8();
    QByteArray id = random.chance(2) ? random.pick(seeds).left(40) : QByteArray("session-1");
    return mutateBytes(id, random);
}

void runRoute(const QByteArray& input, Random& /*random*/)
{
    const QString id = QString::fromUtf8(input);
    const QUrl base(QStringLiteral("https://home.example.org/"));
    const bool refusable = id.isEmpty() || id == QLatin1String(".") || id == QLatin1String("..");
    for (const PathRoute& route : pathRoutes()) {
        std::optional<Endpoint> endpoint;
        try {
            endpoint = route.build(id);
        } catch (const APIError& error) {
            if (!refusable || error.kind() != APIError::Case::badURL)
                throw Finding("refused the id \"" + text(id) + "\" on " + text(route.prefix));
            continue;
        }
        if (refusable) throw Finding("built a route for the id \"" + text(id) + "\": " + text(endpoint->path()));
        const QString escaped = route.queryEscaped ? PercentEscaping::queryValue(id) : PercentEscaping::pathSegment(id);
        const QString expected = route.prefix + escaped + route.suffix;
        if (endpoint->path() != expected) throw Finding("path " + text(endpoint->path()) + " is not " + text(expected));
        const auto url = ServerOrigin::resolve(base, endpoint->path());
        if (!url) throw Finding("path does not resolve: " + text(expected));
        const QString resolved = QString::fromLatin1(url->toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
        if (resolved != expected) throw Finding("resolved to " + text(resolved) + " instead of " + text(expected));
    }
    // Query routes: the values stay inside their query items.
    const MachineID machine(id);
    const CLIKind cli(id);
    const QList<std::pair<QString, Endpoint>> queries{
        {"/api/home/tail", Endpoint::homeTail(machine, cli, id)},
        {"/api/home/sessions/usage", Endpoint::sessionUsage(machine, cli, id)},
        {"/api/home/session-catalog", Endpoint::homeSessionCatalog(machine)},
        {"/api/fs/list", Endpoint::fsList(id)},
        {"/api/home/harnesses/test", Endpoint::harnessTest(id, id)},
    };
    for (const auto& [path, endpoint] : queries) {
        const auto url = ServerOrigin::resolve(base, endpoint.path());
        if (!url) throw Finding("query route does not resolve: " + text(endpoint.path()));
        if (url->path(QUrl::FullyEncoded) != path || url->hasFragment())
            throw Finding("query value left its item: " + text(endpoint.path()));
    }
}

} // namespace

const QList<Family>& families()
{
    static const QList<Family> all{
        {"json-decoders", &makeJson, &runJson},
        {"event-stream", &makeStream, &runStream},
        {"terminal-frames", &makeFrame, &runFrame},
        {"error-bodies", &makeErrorBody, &runErrorBody},
        {"route-builders", &makeRouteId, &runRoute},
    };
    return all;
}

} // namespace tolvane::fuzz
