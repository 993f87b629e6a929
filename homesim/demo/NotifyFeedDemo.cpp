/*
 * Simulates a notification feed with long polling, plus the replies and push registrations that go
 * with it. Items arrive from a repeating timer or a posting route, get a rising sequence number
 * and go into one shared state. A feed request with nothing newer to report is parked there, and
 * the next item or its own timeout answers it. Replies are answered from a queue of scripted
 * outcomes, which another route fills.
 */
#include "homesim/demo/NotifyFeedDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTimer>

#include <memory>

namespace tolvane::homesim {

namespace {

constexpr qint64 kMaxHoldSeconds = 25;
constexpr qsizetype kItemsKept = 200;
constexpr int kDefaultIntervalMs = 7000;

// A feed request still waiting for its answer. It is owned by the held list and must be answered
// once: either an arriving item or the timer does it, and each takes the poll off the list first.
struct HeldPoll {
    qint64 after = -1;
    HomeServer::Responder respond;
    std::shared_ptr<QTimer> timeout;
};

struct NotifyFeedState {
    QJsonArray demoPayloads;
    qsizetype nextDemo = 0;
    /// {"seq", "payload"} in order; the newest `kItemsKept`.
    QList<QJsonObject> items;
    // Number of the newest item, 0 before the first. It keeps rising when old items are dropped,
    // so a client's after value stays comparable.
    qint64 lastSeq = 0;
    QList<std::shared_ptr<HeldPoll>> held;
    QStringList replyScript;
    QSet<QString> apnsTokens;

    // Gives the newest number even when there are no items. With items 1 to 3, after = 1 returns
    // items 2 and 3, and after = -1 returns whatever is kept.
    QJsonObject page(qint64 after) const
    {
        QJsonArray newer;
        for (const QJsonObject& item : items)
            if (item.value(QStringLiteral("seq")).toInteger() > after) newer.append(item);
        return QJsonObject{{QStringLiteral("seq"), lastSeq}, {QStringLiteral("items"), newer}};
    }

    void add(const QJsonObject& payload)
    {
        items.append(QJsonObject{{QStringLiteral("seq"), ++lastSeq}, {QStringLiteral("payload"), payload}});
        if (items.size() > kItemsKept) items.remove(0, items.size() - kItemsKept);
        // Empties the list before answering, so a poll that is added while the answers go out
        // waits for the next item and the loop's list doesn't change under it.
        const QList<std::shared_ptr<HeldPoll>> waiting = std::exchange(held, {});
        for (const std::shared_ptr<HeldPoll>& poll : waiting) {
            poll->timeout->stop();
            poll->respond(SimResponse::json(page(poll->after)));
        }
    }

    void addNextDemo()
    {
        // Also guards the modulo below against a zero size. With 3 payloads the indexes run 0, 1,
        // 2, 0.
        if (demoPayloads.isEmpty()) return;
        add(demoPayloads.at(nextDemo % demoPayloads.size()).toObject());
        ++nextDemo;
    }
};

bool isNonEmptyText(const QJsonObject& body, const QString& key)
{
    return body.value(key).isString() && !body.value(key).toString().isEmpty();
}

SimResponse replyAnswer(const QString& answer)
{
    if (answer == QLatin1String("refused")) return SimResponse::json(DemoFleet::fixture(QStringLiteral("notify/reply-refused")));
    if (answer == QLatin1String("refused-bare"))
        return SimResponse::json(DemoFleet::fixture(QStringLiteral("notify/reply-refused-bare")));
    if (answer == QLatin1String("unreadable"))
        return SimResponse::text(DemoFleet::fixtureFile(QStringLiteral("notify/reply-unreadable.txt")));
    return SimResponse::json(DemoFleet::fixture(QStringLiteral("notify/reply-ok")));
}

// Checks the whole request before taking a scripted answer, so a malformed reply gets a 400 and
// leaves the queue as it was.
SimResponse takeReply(NotifyFeedState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    for (const char* key : {"machine", "cli", "id", "action", "clientEventId"})
        if (!isNonEmptyText(body, QString::fromLatin1(key)))
            return SimResponse::error(400, QStringLiteral("missing ") + QString::fromLatin1(key));
    const QString action = body.value(QStringLiteral("action")).toString();
    if (action != QLatin1String("reply") && action != QLatin1String("yes") && action != QLatin1String("no"))
        return SimResponse::error(400, QStringLiteral("unknown action"));
    // Compares two truths: a reply without text and a yes or no with text both fail. The next
    // check therefore tests the type alone, and an empty text passes.
    if ((action == QLatin1String("reply")) != body.contains(QStringLiteral("text")))
        return SimResponse::error(400, QStringLiteral("text goes with a reply only"));
    if (action == QLatin1String("reply") && !body.value(QStringLiteral("text")).isString())
        return SimResponse::error(400, QStringLiteral("text must be a string"));
    // An empty queue means ok; otherwise the oldest entry is used up, so each scripted answer
    // serves one reply.
    const QString answer = state.replyScript.isEmpty() ? QStringLiteral("ok") : state.replyScript.takeFirst();
    return replyAnswer(answer);
}

// Handles both directions; only an add needs platform, env and bundleId, and these are checked but
// not stored. Tokens form a set, so registering one token twice still counts one device.
SimResponse registerToken(NotifyFeedState& state, const SimRequest& request, bool add)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]*$"));
    const QJsonObject body = request.json().toObject();
    if (!body.value(QStringLiteral("deviceToken")).isString() || !hex.match(body.value(QStringLiteral("deviceToken")).toString()).hasMatch())
        return SimResponse::error(400, QStringLiteral("deviceToken must be lower-case hex"));
    const QString token = body.value(QStringLiteral("deviceToken")).toString();
    if (add) {
        static const QStringList platforms{QStringLiteral("macos"), QStringLiteral("ipados"), QStringLiteral("ios")};
        static const QStringList envs{QStringLiteral("development"), QStringLiteral("production")};
        if (!platforms.contains(body.value(QStringLiteral("platform")).toString())
            || !envs.contains(body.value(QStringLiteral("env")).toString()) || !body.value(QStringLiteral("bundleId")).isString())
            return SimResponse::error(400, QStringLiteral("platform, env and bundleId are required"));
        state.apnsTokens.insert(token);
    } else {
        state.apnsTokens.remove(token);
    }
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("devices"), qint64(state.apnsTokens.size())}});
}

} // namespace

void installNotifyFeedDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    auto state = std::make_shared<NotifyFeedState>();
    state->demoPayloads = DemoFleet::fixture(QStringLiteral("notify/feed")).value(QStringLiteral("items")).toArray();
    // Only the sign-in check of `signedIn`: its answer when the request is refused.
    const DemoHandler gate = signedIn([](const SimRequest&) { return SimResponse::empty(204); });

    server.heldRoute("GET", QStringLiteral("/api/home/notify/feed"), [state, gate](const SimRequest& request, HomeServer::Responder respond) {
        // A held handler answers through respond instead of returning a response, so the gate is
        // called by hand: 204 means signed in, another status is the refusal to pass on.
        if (const SimResponse checked = gate(request); checked.status != 204) return respond(checked);
        bool afterOk = false;
        bool waitOk = false;
        const qint64 after = request.queryValue(QStringLiteral("after")).toLongLong(&afterOk);
        const qint64 wait = request.queryValue(QStringLiteral("wait")).toLongLong(&waitOk);
        if (!afterOk || !waitOk || wait < 0 || request.queryValue(QStringLiteral("device")).isEmpty())
            return respond(SimResponse::error(400, QStringLiteral("after, wait and device are required")));
        const QJsonObject page = state->page(after);
        // Answers at once when the client has no position yet (a negative after), when newer items
        // exist or when it doesn't want to wait.
        if (after < 0 || !page.value(QStringLiteral("items")).toArray().isEmpty() || wait == 0) return respond(SimResponse::json(page));
        auto poll = std::make_shared<HeldPoll>();
        poll->after = after;
        poll->respond = respond;
        poll->timeout = std::make_shared<QTimer>();
        poll->timeout->setSingleShot(true);
        // Weak pointers avoid a cycle: the state owns the poll, the poll the timer and the timer's
        // connection this lambda, so strong captures would keep them all alive.
        std::weak_ptr<NotifyFeedState> weakState = state;
        std::weak_ptr<HeldPoll> weakPoll = poll;
        QObject::connect(poll->timeout.get(), &QTimer::timeout, [weakState, weakPoll] {
            const auto s = weakState.lock();
            const auto p = weakPoll.lock();
            if (!s || !p) return;
            s->held.removeAll(p);
            p->respond(SimResponse::json(s->page(p->after)));
        });
        // Seconds become milliseconds after the cap: 10 gives 10000, 60 gives 25000. Capping
        // before the conversion also keeps a huge wait within int.
        poll->timeout->start(int(std::min(wait, kMaxHoldSeconds) * 1000));
        state->held.append(poll);
    });
    server.route("POST", QStringLiteral("/api/home/notify/reply"),
                 signedIn([state](const SimRequest& request) { return takeReply(*state, request); }));
    server.route("POST", QStringLiteral("/api/home/push/apns/register"),
                 signedIn([state](const SimRequest& request) { return registerToken(*state, request, true); }));
    server.route("POST", QStringLiteral("/api/home/push/apns/unregister"),
                 signedIn([state](const SimRequest& request) { return registerToken(*state, request, false); }));
    server.route("POST", QStringLiteral("/api/homesim/notify/item"), signedIn([state](const SimRequest& request) {
                     const QJsonObject payload = request.json().toObject();
                     // An empty body plays the next fixture payload. Either way add answers the
                     // parked polls before this handler returns.
                     if (payload.isEmpty()) state->addNextDemo();
                     else state->add(payload);
                     return SimResponse::json(QJsonObject{{QStringLiteral("seq"), state->lastSeq}});
                 }));
    server.route("POST", QStringLiteral("/api/homesim/notify/reply-script"), signedIn([state](const SimRequest& request) {
                     const QJsonObject body = request.json().toObject();
                     const QString answer = body.value(QStringLiteral("answer")).toString();
                     static const QStringList known{QStringLiteral("ok"), QStringLiteral("refused"), QStringLiteral("refused-bare"),
                                                    QStringLiteral("unreadable")};
                     if (!known.contains(answer)) return SimResponse::error(400, QStringLiteral("unknown answer"));
                     // One by default; zero or a negative number queues nothing.
                     const int times = body.value(QStringLiteral("times")).toInt(1);
                     for (int i = 0; i < times; ++i) state->replyScript.append(answer);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
                 }));

    bool set = false;
    const int configured = qEnvironmentVariableIntValue("TOLVANE_HOMESIM_NOTIFY_INTERVAL_MS", &set);
    // An unset or non-integer variable gives the default. A set value of 0 or less starts no
    // timer, so items then come only through the item route.
    const int interval = set ? configured : kDefaultIntervalMs;
    if (interval > 0) {
        // Owned by the server, so the timer and its hold on the state end with it.
        auto* timer = new QTimer(&server);
        QObject::connect(timer, &QTimer::timeout, timer, [state] { state->addNextDemo(); });
        timer->start(interval);
    }
}

} // namespace tolvane::homesim
