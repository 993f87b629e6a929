/*
 * Answers the chat send, held and abort requests of a demo server with outcomes scripted in
 * advance, so a client can be driven through deliveries, refusals and lost connections. Script
 * entries wait in three queues, filled by a POST route or by the script methods, and an empty
 * queue means the normal outcome. A send may be remembered under its client event id and written
 * into the shared ConversationDemoState, whose append() passes it on to open streams. A delivered
 * send also starts a timer that adds a canned reply. The conversation state has to outlive this
 * object, which only refers to it.
 */
#include "homesim/demo/ConversationSendDemo.h"

#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtCore/QQueue>
#include <QtCore/QSet>
#include <QtCore/QTimer>

namespace tolvane::homesim {

namespace {

// The quoted 'Z' is literal text and not a conversion, so the clock has to be read in UTC for the
// suffix to be true.
QString conversationSendDemoNow()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

// A value that is missing or not an array yields an empty list, so a script body may name just the
// queues it wants to fill. An element that is not a string becomes an empty kind, which the
// handlers treat as the normal outcome.
QStringList conversationSendDemoKinds(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& v : value.toArray()) out.append(v.toString());
    return out;
}

} // namespace

struct ConversationSendDemo::Private {
    HomeServer& server;
    ConversationDemoState& conversations;
    ConversationDemoState::SignedIn signedIn;
    // One entry is taken per valid send request, not per message, so a resend uses one up too.
    // Sends of an id in `cutIDs` take none.
    QQueue<QString> sends;
    QQueue<QString> held;
    QQueue<QString> aborts;
    // Delay before the canned reply to a delivered message; a negative value means no reply.
    int answerAfterMs = 2500;
    // Called with the body of each valid send before its outcome is chosen, so it also sees
    // resends and requests that are then cut or stalled.
    std::function<void(const QJsonObject&)> onSend;
    /// Stored messages by client event id, with the answer they got.
    QHash<QString, QJsonObject> answers;
    QHash<QString, int> counts;
    // Client event ids whose requests keep losing their connection until healCuts().
    QSet<QString> cutIDs;
    // Client event ids in the order they were first stored; a repeat adds nothing.
    QStringList order;
    // Context object of the reply timers: its destruction drops replies still pending, so none
    // fires after this struct is gone.
    QObject timers;

    Private(HomeServer& s, ConversationDemoState& c, ConversationDemoState::SignedIn g)
        : server(s), conversations(c), signedIn(std::move(g))
    {
    }

    // `stage` is left out of the object when empty, so a client sees a missing key and not an
    // empty string.
    static QJsonObject receipt(const QString& clientEventID, const QString& status, const QString& stage = {})
    {
        QJsonObject r{{"clientEventId", clientEventID}, {"status", status}};
        if (!stage.isEmpty()) r.insert("stage", stage);
        return r;
    }

    // Appends the message and its receipt in one call, message first, because the receipt points
    // back to it through `userEventId`. Ids derive from the client event id: "m1" gives "u-m1" for
    // the message and "r-m1" for the receipt, the same ids that send() returns as `userEventId`
    // and `nextCursor`.
    void echo(const QString& machine, const QString& cli, const QString& id, const QString& clientEventID,
              const QString& text, const QJsonObject& receiptObject, const QString& undoOf)
    {
        QJsonObject message = ConversationDemoState::event(QStringLiteral("u-") + clientEventID, conversationSendDemoNow(),
                                                           QStringLiteral("user.message"), QStringLiteral("protocol"), text);
        message.insert("clientEventId", clientEventID);
        // An undo notice names the message it takes back.
        if (!undoOf.isEmpty()) message.insert("undoOf", undoOf);
        QJsonObject receiptEvent = ConversationDemoState::event(QStringLiteral("r-") + clientEventID,
                                                                conversationSendDemoNow(), QStringLiteral("input.receipt"),
                                                                QStringLiteral("protocol"), QString());
        // event() takes a content argument, but a receipt carries its data under "receipt"
        // instead.
        receiptEvent.remove("content");
        receiptEvent.insert("clientEventId", clientEventID);
        receiptEvent.insert("userEventId", QStringLiteral("u-") + clientEventID);
        receiptEvent.insert("receipt", receiptObject);
        conversations.append(machine, cli, id, {message, receiptEvent});
    }

    // Marks the session working at once, then adds the reply and returns it to idle when the timer
    // fires. The reply comes from the event loop, so even a delay of 0 puts it after the echo and
    // after send() has returned.
    void answerLater(const QString& machine, const QString& cli, const QString& id, const QString& clientEventID)
    {
        if (answerAfterMs < 0) return;
        conversations.setActivity(machine, cli, id, QStringLiteral("working"), QStringLiteral("Thinking"));
        ConversationDemoState* state = &conversations;
        QTimer::singleShot(answerAfterMs, &timers, [state, machine, cli, id, clientEventID] {
            const QJsonObject reply = ConversationDemoState::event(
                QStringLiteral("a-") + clientEventID, conversationSendDemoNow(), QStringLiteral("assistant.output"),
                QStringLiteral("native"), QStringLiteral("Done. I read your message and made the change."));
            state->append(machine, cli, id, {reply});
            state->setActivity(machine, cli, id, QStringLiteral("idle"));
        });
    }

    // Works in a fixed order: validate, notify the observer, pick the outcome, handle transport
    // failures, answer repeats, then build, store and echo. Outcomes that return before the store
    // step leave no trace of the message, so a resend is treated as new. With the script
    // ["status500"], the first send of "m1" gets a 500 and its resend is delivered.
    SimResponse send(const SimRequest& request)
    {
        const QJsonObject body = request.json().toObject();
        const QString machine = body.value("machine").toString();
        const QString cli = body.value("cli").toString();
        const QString id = body.value("id").toString();
        const QString text = body.value("text").toString();
        const QString clientEventID = body.value("clientEventId").toString();
        const QString undoOf = body.value("undoOf").toString();
        // `text` only has to be a string, so an empty message is accepted; the other four must not
        // be empty.
        if (machine.isEmpty() || cli.isEmpty() || id.isEmpty() || clientEventID.isEmpty() || !body.value("text").isString())
            return SimResponse::error(400, QStringLiteral("machine, cli, id, text and clientEventId are required"));
        if (onSend) onSend(body);
        // The outcome is taken from the queue before the repeat check. With ["delivered", "held"],
        // sending "m1" twice uses up both entries: the second request gets the stored delivered
        // answer, and a following "m2" is delivered normally.
        const QString kind = cutIDs.contains(clientEventID) ? QStringLiteral("cut")
                             : sends.isEmpty()             ? QStringLiteral("delivered")
                                                           : sends.dequeue();
        // Remembering the id first lets the initial cut and later resends leave through the same
        // check below.
        if (kind == QLatin1String("cut")) cutIDs.insert(clientEventID);
        // A cut message's requests all lose their connection until the cuts heal
        // (a client may resend a request whose connection closed unanswered).
        if (cutIDs.contains(clientEventID)) return SimResponse::faulty(SimResponse::Fault::CloseConnection);
        if (kind == QLatin1String("stall")) return SimResponse::faulty(SimResponse::Fault::Stall);
        if (kind == QLatin1String("status500")) return SimResponse::error(500, QStringLiteral("send failed"));
        if (kind == QLatin1String("malformed")) return SimResponse::json(QJsonObject{{"ok", "yes"}, {"receipt", 7}});

        // One message per client event id: a repeat is answered again.
        if (answers.contains(clientEventID)) {
            counts[clientEventID] += 1;
            return SimResponse::json(answers.value(clientEventID));
        }
        QJsonObject answer{{"ok", true}, {"machine", machine}, {"cli", cli}, {"id", id}};
        const QString userEventID = QStringLiteral("u-") + clientEventID;
        const QString nextCursor = QStringLiteral("r-") + clientEventID;
        // `store` decides whether a resend gets this same answer again; `echoed` decides whether
        // message and receipt are written to the conversation together. A message that is stored
        // but not echoed is appended without its receipt, except for "silent".
        bool store = true;
        bool echoed = true;
        QJsonObject r;
        if (kind == QLatin1String("notice")) {
            answer.insert("notice", QStringLiteral("Renamed the session."));
            store = false;
            echoed = false;
        } else if (kind == QLatin1String("none")) {
            answer.insert("error", QStringLiteral("The session is not running."));
            answer["ok"] = false;
            store = false;
            echoed = false;
        } else if (kind == QLatin1String("another")) {
            // The receipt names a different client event id, so the client gets an answer that
            // does not confirm its own message.
            answer.insert("receipt", receipt(QStringLiteral("someone-else"), QStringLiteral("delivered")));
            store = false;
            echoed = false;
        } else if (kind == QLatin1String("failed")) {
            // Unlike "refused", nothing is stored or shown: the failure exists only in this
            // answer, and a resend under the same id takes the next scripted outcome.
            r = receipt(clientEventID, QStringLiteral("failed"));
            r.insert("error", QStringLiteral("The CLI is not accepting input."));
            answer.insert("receipt", r);
            store = false;
            echoed = false;
        } else if (kind == QLatin1String("refused")) {
            // Kept by the server and echoed with its failed receipt: the
            // transcript marks it not delivered and offers to send it again.
            r = receipt(clientEventID, QStringLiteral("failed"));
            r.insert("error", QStringLiteral("The CLI is not accepting input."));
            answer.insert("receipt", r);
            answer.insert("userEventId", userEventID);
        } else if (kind == QLatin1String("unconfirmed")) {
            // `r` stays empty here because the receipt goes straight into the answer and no echo
            // will need it. The answer also lacks `userEventId` and `nextCursor`, which "accepted"
            // does carry.
            answer.insert("receipt", receipt(clientEventID, QStringLiteral("accepted")));
            echoed = false;
        } else {
            if (kind == QLatin1String("held")) {
                r = receipt(clientEventID, QStringLiteral("held"));
                r.insert("message", QStringLiteral("Waiting for the input box to clear."));
            } else if (kind == QLatin1String("accepted")) {
                r = receipt(clientEventID, QStringLiteral("accepted"));
                echoed = false;
            } else if (kind == QLatin1String("accepted_terminal")) {
                r = receipt(clientEventID, QStringLiteral("accepted"), QStringLiteral("terminal_written"));
            } else if (kind == QLatin1String("outcome_unknown")) {
                r = receipt(clientEventID, QStringLiteral("accepted"), QStringLiteral("outcome_unknown"));
                echoed = false;
            } else {
                // Reached by "delivered", "silent" and any kind not named above, including an
                // empty or misspelled one.
                r = receipt(clientEventID, QStringLiteral("delivered"));
                // The answer says delivered, but nothing reaches the conversation: no message, no
                // receipt and no reply.
                if (kind == QLatin1String("silent")) echoed = false;
            }
            answer.insert("receipt", r);
            answer.insert("userEventId", userEventID);
            answer.insert("nextCursor", nextCursor);
        }
        if (store) {
            answers.insert(clientEventID, answer);
            counts[clientEventID] = 1;
            order.append(clientEventID);
        }
        if (echoed) {
            echo(machine, cli, id, clientEventID, text, r, undoOf);
            // Held, accepted and failed receipts are echoed without a reply; only a delivered one
            // sets the session working.
            if (r.value("status").toString() == QLatin1String("delivered")) answerLater(machine, cli, id, clientEventID);
        } else if (store && kind != QLatin1String("silent")) {
            // Stored but not yet confirmed: the message shows without its receipt.
            QJsonObject message = ConversationDemoState::event(userEventID, conversationSendDemoNow(),
                                                               QStringLiteral("user.message"),
                                                               QStringLiteral("protocol"), text);
            // Uses the same "u-" id as echo(), so both paths give a message the same event id.
            message.insert("clientEventId", clientEventID);
            if (!undoOf.isEmpty()) message.insert("undoOf", undoOf);
            conversations.append(machine, cli, id, {message});
        }
        return SimResponse::json(answer);
    }

    // `action` must be present but does not influence the outcome, which comes from the queue
    // alone. Stored messages and the conversation stay as they are; a test that wants the held
    // message to move on sends a new receipt with replayReceipt().
    SimResponse heldAnswer(const SimRequest& request)
    {
        const QJsonObject body = request.json().toObject();
        if (body.value("clientEventId").toString().isEmpty() || body.value("action").toString().isEmpty())
            return SimResponse::error(400, QStringLiteral("clientEventId and action are required"));
        const QString kind = held.isEmpty() ? QStringLiteral("ok") : held.dequeue();
        if (kind == QLatin1String("not_held"))
            return SimResponse::json(QJsonObject{{"ok", false}, {"code", "not_held"}, {"error", "The message is no longer held."}});
        if (kind == QLatin1String("error")) return SimResponse::json(QJsonObject{{"ok", false}});
        if (kind == QLatin1String("malformed")) return SimResponse::json(QJsonObject{{"done", true}});
        return SimResponse::json(QJsonObject{{"ok", true}});
    }

    // Reads nothing from the request and changes no state: the session's activity stays as it was,
    // and a reply already scheduled still arrives.
    SimResponse abortAnswer(const SimRequest&)
    {
        const QString kind = aborts.isEmpty() ? QStringLiteral("ok") : aborts.dequeue();
        if (kind == QLatin1String("not_stopped")) return SimResponse::json(QJsonObject{{"ok", true}, {"stopped", false}});
        if (kind == QLatin1String("refused"))
            return SimResponse::json(QJsonObject{{"ok", false}, {"error", "Nothing is running."}});
        if (kind == QLatin1String("status500")) return SimResponse::error(500, QStringLiteral("stop failed"));
        return SimResponse::json(QJsonObject{{"ok", true}, {"stopped", true}});
    }
};

ConversationSendDemo::ConversationSendDemo(HomeServer& server, ConversationDemoState& conversations,
                                           ConversationDemoState::SignedIn signedIn)
    : d(std::make_unique<Private>(server, conversations, std::move(signedIn)))
{
}

// Defined here because destroying `d` needs the complete Private type.
ConversationSendDemo::~ConversationSendDemo() = default;

// The handlers capture the raw Private pointer, so this object must live for as long as the server
// can call its routes.
void ConversationSendDemo::install()
{
    Private* p = d.get();
    d->server.route("POST", QStringLiteral("/api/home/chat/send"),
                    d->signedIn([p](const SimRequest& request) { return p->send(request); }));
    d->server.route("POST", QStringLiteral("/api/home/chat/held"),
                    d->signedIn([p](const SimRequest& request) { return p->heldAnswer(request); }));
    d->server.route("POST", QStringLiteral("/api/home/chat/abort"),
                    d->signedIn([p](const SimRequest& request) { return p->abortAnswer(request); }));
    d->server.route("POST", QStringLiteral("/api/homesim/chat/script"), [p](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        // Entries are added behind those still waiting; a new script does not replace an
        // unfinished one.
        for (const QString& k : conversationSendDemoKinds(body.value("receipts"))) p->sends.enqueue(k);
        for (const QString& k : conversationSendDemoKinds(body.value("held"))) p->held.enqueue(k);
        for (const QString& k : conversationSendDemoKinds(body.value("abort"))) p->aborts.enqueue(k);
        return SimResponse::json(QJsonObject{{"ok", true}});
    });
}

void ConversationSendDemo::scriptSends(const QStringList& kinds)
{
    for (const QString& k : kinds) d->sends.enqueue(k);
}

void ConversationSendDemo::scriptHeld(const QStringList& kinds)
{
    for (const QString& k : kinds) d->held.enqueue(k);
}

void ConversationSendDemo::scriptAbort(const QStringList& kinds)
{
    for (const QString& k : kinds) d->aborts.enqueue(k);
}

// The next send of a formerly cut id takes a fresh outcome from the queue, or is delivered when
// the queue is empty.
void ConversationSendDemo::healCuts()
{
    d->cutIDs.clear();
}

// Applies to messages delivered from now on; timers already running keep their delay.
void ConversationSendDemo::setAnswerAfterMs(int ms)
{
    d->answerAfterMs = ms;
}

void ConversationSendDemo::setOnSend(std::function<void(const QJsonObject&)> observer)
{
    d->onSend = std::move(observer);
}

QStringList ConversationSendDemo::storedClientEventIDs() const
{
    return d->order;
}

int ConversationSendDemo::storedCount(const QString& clientEventID) const
{
    return d->order.count(clientEventID);
}

// Adds a later receipt for a message, for example "delivered" after "held". The event id contains
// the status, so "m1" gives "replay-m1-delivered": different statuses become separate events,
// while repeating a status replaces the earlier event, even with another stage.
void ConversationSendDemo::replayReceipt(const QString& machine, const QString& cli, const QString& id,
                                         const QString& clientEventID, const QString& status, const QString& stage)
{
    QJsonObject event = ConversationDemoState::event(QStringLiteral("replay-") + clientEventID + QLatin1Char('-') + status,
                                                     conversationSendDemoNow(), QStringLiteral("input.receipt"),
                                                     QStringLiteral("protocol"), QString());
    event.remove("content");
    event.insert("clientEventId", clientEventID);
    event.insert("receipt", Private::receipt(clientEventID, status, stage));
    d->conversations.append(machine, cli, id, {event});
}

void installConversationSendDemo(HomeServer& server, const std::shared_ptr<ConversationDemoState>& conversations,
                                 const ConversationDemoState::SignedIn& signedIn)
{
    // A child of the server, so it is destroyed with it; its destroyed signal then ends the demo's
    // life.
    auto* holder = new QObject(&server);
    auto demo = std::make_shared<ConversationSendDemo>(server, *conversations, signedIn);
    demo->install();
    // The demo keeps the conversations it writes into alive as long as itself.
    std::shared_ptr<ConversationDemoState> keep = conversations;
    // The connection's lambda holds the owning reference that remains after this function returns.
    // The demo is released first because it refers to the conversations; `mutable` is needed to
    // reset the captured pointers.
    QObject::connect(holder, &QObject::destroyed, [demo, keep]() mutable {
        demo.reset();
        keep.reset();
    });
}

} // namespace tolvane::homesim
