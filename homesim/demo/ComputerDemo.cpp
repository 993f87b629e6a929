#include "homesim/demo/ComputerDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMultiMap>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWebSockets/QWebSocket>

#include <memory>
#include <optional>

namespace tolvane::homesim {

namespace {

constexpr qsizetype kComputerDemoInputLimit = 500;

struct ComputerDemoSlot {
    int slot = 1;
    QString state;
    QString controller;
    std::optional<QJsonObject> agent;
    std::optional<QJsonObject> pausedAgent;
    std::optional<QJsonObject> exitNode;
    std::optional<QJsonObject> needsHuman;
    /// A scripted route; empty: "home" while the exit node is healthy, else "server".
    QString route;
    QString homeReason;
    qint64 memoryMb = 0;
    qint64 memoryLimitMb = 0;
    QJsonObject page;
    QJsonObject lastInput;
    qint64 frame = 0;
    quint64 startGeneration = 0;
};

struct ComputerDemoState {
    QList<ComputerDemoSlot> slotList;
    QList<qint64> keepWarm;
    qint64 limit = 3;
    QList<QJsonObject> inputs;
    /// Open streams per slot (for scripted notices).
    QMultiMap<int, QPointer<QWebSocket>> streams;
    /// Frames the slot's streams still send before they close (once).
    QMap<int, int> dropAfter;
};

std::shared_ptr<ComputerDemoState>& computerDemoCurrent()
{
    static std::shared_ptr<ComputerDemoState> state = std::make_shared<ComputerDemoState>();
    return state;
}

ComputerFrameSource& computerDemoFrameSource()
{
    static ComputerFrameSource source;
    return source;
}

int computerDemoEnvMs(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

std::shared_ptr<ComputerDemoState> computerDemoSeed()
{
    auto state = std::make_shared<ComputerDemoState>();
    const QJsonObject seed = DemoFleet::fixture(QStringLiteral("computer/computers"));
    state->limit = seed.value(QStringLiteral("limit")).toInteger(3);
    for (const QJsonValue& v : seed.value(QStringLiteral("keepWarm")).toArray()) state->keepWarm.append(v.toInteger());
    for (const QJsonValue& v : seed.value(QStringLiteral("computers")).toArray()) {
        const QJsonObject o = v.toObject();
        ComputerDemoSlot s;
        s.slot = o.value(QStringLiteral("slot")).toInt(1);
        s.state = o.value(QStringLiteral("state")).toString(QStringLiteral("off"));
        s.controller = o.value(QStringLiteral("controller")).toString(QStringLiteral("none"));
        if (o.value(QStringLiteral("agent")).isObject()) s.agent = o.value(QStringLiteral("agent")).toObject();
        if (o.value(QStringLiteral("exitNode")).isObject()) s.exitNode = o.value(QStringLiteral("exitNode")).toObject();
        if (o.value(QStringLiteral("needsHuman")).isObject()) s.needsHuman = o.value(QStringLiteral("needsHuman")).toObject();
        s.route = o.value(QStringLiteral("route")).toString();
        s.homeReason = o.value(QStringLiteral("homeReason")).toString();
        s.memoryMb = o.value(QStringLiteral("memoryMb")).toInteger();
        s.memoryLimitMb = o.value(QStringLiteral("memoryLimitMb")).toInteger();
        s.page = o.value(QStringLiteral("page")).toObject();
        state->slotList.append(s);
    }
    return state;
}

ComputerDemoSlot* computerDemoSlot(ComputerDemoState& state, qint64 slot)
{
    for (ComputerDemoSlot& s : state.slotList)
        if (s.slot == slot) return &s;
    return nullptr;
}

QJsonObject computerDemoSlotJson(const ComputerDemoSlot& s)
{
    QJsonObject o{{QStringLiteral("slot"), s.slot},
                  {QStringLiteral("state"), s.state},
                  {QStringLiteral("controller"), s.controller},
                  {QStringLiteral("viewerPath"), QStringLiteral("/computer/%1/").arg(s.slot)},
                  {QStringLiteral("memoryLimitMb"), s.memoryLimitMb}};
    if (s.state != QLatin1String("off")) o.insert(QStringLiteral("memoryMb"), s.memoryMb);
    if (s.agent) {
        o.insert(QStringLiteral("agent"), *s.agent);
        o.insert(QStringLiteral("lease"), QJsonObject{{QStringLiteral("agent"), *s.agent}});
    }
    if (s.pausedAgent) o.insert(QStringLiteral("pausedAgent"), *s.pausedAgent);
    if (s.exitNode) o.insert(QStringLiteral("exitNode"), *s.exitNode);
    if (s.needsHuman) o.insert(QStringLiteral("needsHuman"), *s.needsHuman);
    const bool home = s.exitNode && s.exitNode->value(QStringLiteral("healthy")).toBool();
    o.insert(QStringLiteral("route"), !s.route.isEmpty() ? s.route : home ? QStringLiteral("home") : QStringLiteral("server"));
    if (!s.homeReason.isEmpty()) o.insert(QStringLiteral("homeReason"), s.homeReason);
    o.insert(QStringLiteral("networkReady"), s.state == QLatin1String("ready"));
    return o;
}

SimResponse computerDemoRefused(const QString& message)
{
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                         {QStringLiteral("code"), QStringLiteral("bad_request")},
                                         {QStringLiteral("error"), message}},
                             400);
}

/// The body's "slot" when it names a slot of the demo.
std::optional<qint64> computerDemoBodySlot(const SimRequest& request, const ComputerDemoState& state)
{
    const QJsonValue slot = request.json().toObject().value(QStringLiteral("slot"));
    if (!slot.isDouble() || slot.toDouble() != double(slot.toInteger())) return std::nullopt;
    for (const ComputerDemoSlot& s : state.slotList)
        if (s.slot == slot.toInteger()) return slot.toInteger();
    return std::nullopt;
}

QByteArray computerDemoNotice(const QJsonObject& notice)
{
    return QJsonDocument(notice).toJson(QJsonDocument::Compact);
}

QJsonObject computerDemoPageNotice(const ComputerDemoSlot& s)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("page")},
                       {QStringLiteral("url"), s.page.value(QStringLiteral("url"))},
                       {QStringLiteral("title"), s.page.value(QStringLiteral("title"))},
                       {QStringLiteral("controller"), s.controller}};
}

void computerDemoStream(QWebSocket* socket, int slotNumber)
{
    const std::weak_ptr<ComputerDemoState> weak = computerDemoCurrent();
    {
        const std::shared_ptr<ComputerDemoState> state = weak.lock();
        ComputerDemoSlot* slot = state ? computerDemoSlot(*state, slotNumber) : nullptr;
        if (!slot) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unknown slot"));
            return;
        }
        socket->sendTextMessage(QString::fromUtf8(computerDemoNotice(computerDemoPageNotice(*slot))));
    }
    const QPointer<QWebSocket> guarded(socket);
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [weak, slotNumber, guarded](const QString& text) {
        const std::shared_ptr<ComputerDemoState> state = weak.lock();
        ComputerDemoSlot* slot = state ? computerDemoSlot(*state, slotNumber) : nullptr;
        const QJsonObject input = QJsonDocument::fromJson(text.toUtf8()).object();
        if (!slot || input.isEmpty() || !guarded) return;
        state->inputs.append(input);
        if (state->inputs.size() > kComputerDemoInputLimit) state->inputs.removeFirst();
        slot->lastInput = input;
        const QString action = input.value(QStringLiteral("action")).toString();
        if (action == QLatin1String("click")) {
            // The demo page's fields sit in its upper half.
            const bool editable = input.value(QStringLiteral("y")).toDouble() < 400;
            QJsonObject focus{{QStringLiteral("type"), QStringLiteral("focus")}, {QStringLiteral("editable"), editable}};
            if (editable) focus.insert(QStringLiteral("kind"), QStringLiteral("text"));
            guarded->sendTextMessage(QString::fromUtf8(computerDemoNotice(focus)));
        } else if (action == QLatin1String("navigate") && input.value(QStringLiteral("url")).isString()) {
            slot->page = QJsonObject{{QStringLiteral("url"), input.value(QStringLiteral("url"))},
                                     {QStringLiteral("title"), input.value(QStringLiteral("url"))}};
            guarded->sendTextMessage(QString::fromUtf8(computerDemoNotice(computerDemoPageNotice(*slot))));
        }
    });
    {
        const std::shared_ptr<ComputerDemoState> state = weak.lock();
        if (state) {
            state->streams.removeIf([](const auto& entry) { return entry.value().isNull(); });
            state->streams.insert(slotNumber, guarded);
        }
    }
    auto* timer = new QTimer(socket);
    const int fps = std::max(1, computerDemoEnvMs("TOLVANE_HOMESIM_COMPUTER_FPS", 4));
    const int dropEvery = computerDemoEnvMs("TOLVANE_HOMESIM_COMPUTER_DROP_AFTER", 0);
    auto sent = std::make_shared<int>(0);
    timer->setInterval(1000 / fps);
    QObject::connect(timer, &QTimer::timeout, socket, [weak, slotNumber, guarded, sent, dropEvery] {
        const ComputerFrameSource& source = computerDemoFrameSource();
        const std::shared_ptr<ComputerDemoState> state = weak.lock();
        ComputerDemoSlot* slot = state ? computerDemoSlot(*state, slotNumber) : nullptr;
        if (!source || !slot || !guarded || slot->state != QLatin1String("ready")) return;
        // A scripted drop: the socket goes after its last frame.
        const auto drop = state->dropAfter.constFind(slotNumber);
        if ((drop != state->dropAfter.constEnd() && *drop <= 0) || (dropEvery > 0 && *sent >= dropEvery)) {
            state->dropAfter.remove(slotNumber);
            // A close frame: it reaches the client through the server's own front too.
            guarded->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("dropped"));
            return;
        }
        ComputerDemoScreen screen{slot->slot, slot->state, slot->controller, slot->page.value(QStringLiteral("title")).toString(),
                                  slot->page.value(QStringLiteral("url")).toString(), slot->lastInput, ++slot->frame};
        const QByteArray image = source(screen);
        if (image.isEmpty()) return;
        guarded->sendBinaryMessage(QByteArray(1, char(0x01)) + image);
        ++*sent;
        if (drop != state->dropAfter.constEnd()) state->dropAfter[slotNumber] -= 1;
    });
    timer->start();
}

} // namespace

void setComputerFrameSource(ComputerFrameSource source)
{
    computerDemoFrameSource() = std::move(source);
}

QList<QJsonObject> computerDemoInputs()
{
    return computerDemoCurrent()->inputs;
}

QList<qint64> computerDemoKeepWarm()
{
    return computerDemoCurrent()->keepWarm;
}

void installComputerDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    const std::shared_ptr<ComputerDemoState> state = computerDemoSeed();
    computerDemoCurrent() = state;
    const int startMs = computerDemoEnvMs("TOLVANE_HOMESIM_COMPUTER_START_MS", 1500);

    server.route("GET", QStringLiteral("/api/home/computer/status"), signedIn([state](const SimRequest&) {
                     QJsonArray computers;
                     for (const ComputerDemoSlot& s : state->slotList) computers.append(computerDemoSlotJson(s));
                     QJsonArray keep;
                     for (qint64 n : state->keepWarm) keep.append(n);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("limit"), state->limit},
                                                          {QStringLiteral("keepWarm"), keep},
                                                          {QStringLiteral("computers"), computers}});
                 }));

    server.route("POST", QStringLiteral("/api/home/computer/start"), signedIn([state, startMs](const SimRequest& request) {
                     const std::optional<qint64> slot = computerDemoBodySlot(request, *state);
                     if (!slot) return computerDemoRefused(QStringLiteral("No such computer."));
                     ComputerDemoSlot* s = computerDemoSlot(*state, *slot);
                     if (s->state != QLatin1String("ready")) {
                         s->state = QStringLiteral("starting");
                         const quint64 generation = ++s->startGeneration;
                         const std::weak_ptr<ComputerDemoState> weak = state;
                         const qint64 n = *slot;
                         QTimer::singleShot(startMs, [weak, n, generation] {
                             const std::shared_ptr<ComputerDemoState> alive = weak.lock();
                             ComputerDemoSlot* started = alive ? computerDemoSlot(*alive, n) : nullptr;
                             if (started && started->startGeneration == generation && started->state == QLatin1String("starting"))
                                 started->state = QStringLiteral("ready");
                         });
                     }
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("state"), s->state}});
                 }));

    server.route("POST", QStringLiteral("/api/home/computer/stop"), signedIn([state](const SimRequest& request) {
                     const std::optional<qint64> slot = computerDemoBodySlot(request, *state);
                     if (!slot) return computerDemoRefused(QStringLiteral("No such computer."));
                     ComputerDemoSlot* s = computerDemoSlot(*state, *slot);
                     s->state = QStringLiteral("off");
                     s->controller = QStringLiteral("none");
                     ++s->startGeneration;
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("state"), s->state}});
                 }));

    server.route("POST", QStringLiteral("/api/home/computer/control"), signedIn([state](const SimRequest& request) {
                     const std::optional<qint64> slot = computerDemoBodySlot(request, *state);
                     const QJsonObject body = request.json().toObject();
                     const QString mode = body.value(QStringLiteral("mode")).toString();
                     if (!slot || (mode != QLatin1String("human") && mode != QLatin1String("agent") && mode != QLatin1String("none")))
                         return computerDemoRefused(QStringLiteral("Expected a mode and a computer."));
                     ComputerDemoSlot* s = computerDemoSlot(*state, *slot);
                     if (mode == QLatin1String("human")) {
                         if (s->agent) s->pausedAgent = s->agent;
                         s->agent.reset();
                         // The owner has the computer now: it waits for nobody.
                         s->needsHuman.reset();
                     } else if (mode == QLatin1String("agent")) {
                         QJsonObject agent = body.value(QStringLiteral("agent")).toObject();
                         if (agent.isEmpty() && s->pausedAgent) agent = *s->pausedAgent;
                         // The title comes from the server's own record, never from the request.
                         if (s->pausedAgent && s->pausedAgent->value(QStringLiteral("id")) == agent.value(QStringLiteral("id")))
                             agent = *s->pausedAgent;
                         if (agent.isEmpty()) return computerDemoRefused(QStringLiteral("No agent to give it back to."));
                         s->agent = agent;
                         s->pausedAgent.reset();
                     } else {
                         s->agent.reset();
                         s->pausedAgent.reset();
                     }
                     s->controller = mode;
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("controller"), mode}});
                 }));

    const auto settingsAnswer = [state] {
        QJsonArray keep;
        for (qint64 n : state->keepWarm) keep.append(n);
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("keepWarm"), keep}});
    };
    server.route("GET", QStringLiteral("/api/home/computer/settings"), signedIn([settingsAnswer](const SimRequest&) { return settingsAnswer(); }));
    server.route("POST", QStringLiteral("/api/home/computer/settings"), signedIn([state, settingsAnswer](const SimRequest& request) {
                     const QJsonValue keep = request.json().toObject().value(QStringLiteral("keepWarm"));
                     if (!keep.isArray()) return computerDemoRefused(QStringLiteral("Expected a keepWarm list."));
                     QList<qint64> list;
                     for (const QJsonValue& v : keep.toArray()) {
                         if (!v.isDouble() || v.toDouble() != double(v.toInteger()) || v.toInteger() < 1 || v.toInteger() > state->limit)
                             return computerDemoRefused(QStringLiteral("Every kept computer must be a slot number."));
                         if (!list.contains(v.toInteger())) list.append(v.toInteger());
                     }
                     state->keepWarm = list;
                     return settingsAnswer();
                 }));

    server.route("POST", QStringLiteral("/api/home/computer/recheck-internet"), signedIn([state](const SimRequest& request) {
                     const std::optional<qint64> slot = computerDemoBodySlot(request, *state);
                     if (!slot) return computerDemoRefused(QStringLiteral("No such computer."));
                     const ComputerDemoSlot* s = computerDemoSlot(*state, *slot);
                     const bool healthy = s->exitNode && s->exitNode->value(QStringLiteral("healthy")).toBool();
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("route"), healthy ? QStringLiteral("home") : QStringLiteral("server")},
                                                          {QStringLiteral("homeHealthy"), healthy}});
                 }));

    server.route("POST", QStringLiteral("/api/home/computer/human-input"), signedIn([state](const SimRequest& request) {
                     const std::optional<qint64> slot = computerDemoBodySlot(request, *state);
                     const QJsonObject input = request.json().toObject();
                     if (!slot || !input.value(QStringLiteral("action")).isString())
                         return computerDemoRefused(QStringLiteral("Expected an action for a computer."));
                     state->inputs.append(input);
                     if (state->inputs.size() > kComputerDemoInputLimit) state->inputs.removeFirst();
                     computerDemoSlot(*state, *slot)->lastInput = input;
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
                 }));

    server.route("POST", QStringLiteral("/api/home/machines/repair-helper"), signedIn([](const SimRequest& request) {
                     const QString machine = request.queryValue(QStringLiteral("machine"));
                     const QJsonArray rows = DemoFleet::fixture(QStringLiteral("machines")).value(QStringLiteral("machines")).toArray();
                     bool known = false;
                     for (const QJsonValue& row : rows) known = known || row.toObject().value(QStringLiteral("id")).toString() == machine;
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), known},
                                                          {QStringLiteral("health"), QJsonObject{{QStringLiteral("ok"), known}}}});
                 }));

    HomeServer* host = &server;
    server.route("POST", QStringLiteral("/api/homesim/computer/fault"), signedIn([host](const SimRequest& request) {
                     const QJsonObject body = request.json().toObject();
                     const QString path = body.value(QStringLiteral("path")).toString();
                     if (!path.startsWith(QLatin1String("/api/home/computer/")))
                         return computerDemoRefused(QStringLiteral("Only Computer routes take faults."));
                     SimResponse fault;
                     fault.status = body.value(QStringLiteral("status")).toInt(502);
                     fault.body = body.value(QStringLiteral("body")).toString().toUtf8();
                     const QString named = body.value(QStringLiteral("method")).toString();
                     const QByteArray method = !named.isEmpty() ? named.toUtf8()
                                               : path.endsWith(QLatin1String("/status")) ? QByteArray("GET") : QByteArray("POST");
                     host->script(method, path, fault, body.value(QStringLiteral("times")).toInt(1));
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
                 }));

    server.route("POST", QStringLiteral("/api/homesim/computer/focus"), signedIn([state](const SimRequest& request) {
                     const std::optional<qint64> slot = computerDemoBodySlot(request, *state);
                     const QJsonObject body = request.json().toObject();
                     if (!slot || !body.value(QStringLiteral("editable")).isBool())
                         return computerDemoRefused(QStringLiteral("Expected a computer and whether its field is editable."));
                     QJsonObject focus{{QStringLiteral("type"), QStringLiteral("focus")},
                                       {QStringLiteral("editable"), body.value(QStringLiteral("editable"))}};
                     if (body.value(QStringLiteral("kind")).isString()) focus.insert(QStringLiteral("kind"), body.value(QStringLiteral("kind")));
                     int told = 0;
                     for (const QPointer<QWebSocket>& socket : state->streams.values(int(*slot)))
                         if (socket) {
                             socket->sendTextMessage(QString::fromUtf8(computerDemoNotice(focus)));
                             ++told;
                         }
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("streams"), told}});
                 }));

    server.route("POST", QStringLiteral("/api/homesim/computer/script"), signedIn([state](const SimRequest& request) {
                     const std::optional<qint64> slot = computerDemoBodySlot(request, *state);
                     const QJsonObject body = request.json().toObject();
                     if (!slot) return computerDemoRefused(QStringLiteral("No such computer."));
                     // Every field is checked before any is applied: a refused script changes nothing.
                     static const QStringList words{QStringLiteral("state"), QStringLiteral("controller"), QStringLiteral("route"),
                                                    QStringLiteral("homeReason")};
                     static const QStringList objects{QStringLiteral("agent"), QStringLiteral("exitNode"), QStringLiteral("needsHuman")};
                     for (const QString& key : words)
                         if (body.contains(key) && !body.value(key).isString() && !body.value(key).isNull())
                             return computerDemoRefused(key + QStringLiteral(" must be a string or null."));
                     for (const QString& key : objects)
                         if (body.contains(key) && !body.value(key).isObject() && !body.value(key).isNull())
                             return computerDemoRefused(key + QStringLiteral(" must be an object or null."));
                     ComputerDemoSlot* s = computerDemoSlot(*state, *slot);
                     const auto word = [&body](const QString& key, QString& into, const QString& cleared) {
                         if (body.contains(key)) into = body.value(key).isNull() ? cleared : body.value(key).toString();
                     };
                     const auto object = [&body](const QString& key, std::optional<QJsonObject>& into) {
                         if (!body.contains(key)) return;
                         if (body.value(key).isNull()) into.reset();
                         else into = body.value(key).toObject();
                     };
                     word(QStringLiteral("state"), s->state, QStringLiteral("off"));
                     word(QStringLiteral("controller"), s->controller, QStringLiteral("none"));
                     word(QStringLiteral("route"), s->route, QString());
                     word(QStringLiteral("homeReason"), s->homeReason, QString());
                     object(QStringLiteral("agent"), s->agent);
                     object(QStringLiteral("exitNode"), s->exitNode);
                     object(QStringLiteral("needsHuman"), s->needsHuman);
                     ++s->startGeneration;
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("computer"), computerDemoSlotJson(*s)}});
                 }));

    server.route("POST", QStringLiteral("/api/homesim/computer/drop"), signedIn([state](const SimRequest& request) {
                     const std::optional<qint64> slot = computerDemoBodySlot(request, *state);
                     const QJsonValue after = request.json().toObject().value(QStringLiteral("afterFrames"));
                     if (!slot || !after.isDouble() || after.toInt(-1) < 0)
                         return computerDemoRefused(QStringLiteral("Expected a computer and a number of frames."));
                     state->dropAfter.insert(int(*slot), after.toInt());
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
                 }));

    // The socket opens only for a signed-in page of this server.
    const DemoHandler gate = signedIn([](const SimRequest&) { return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}}); });
    server.webSocketRoute(QStringLiteral("/api/home/computer/stream"), [gate](QWebSocket* socket, const SimRequest& request) {
        if (gate(request).status != 200 || !DemoFleet::isSameOriginOrAbsent(request)) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("not signed in"));
            return;
        }
        bool ok = false;
        const int slot = request.queryValue(QStringLiteral("slot")).toInt(&ok);
        computerDemoStream(socket, ok ? slot : 0);
    });
}

} // namespace tolvane::homesim
