/*
 * Takes in telemetry batches, drops repeated events and lets a client choose in advance how coming
 * posts will be answered. One route queues answers, the events route uses up one per valid post,
 * and a third reports what arrived. The three share one state object, held by their handlers. A
 * post with no queued answer is stored and receipted normally.
 */
#include "homesim/demo/TelemetryDemo.h"

#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <memory>

namespace tolvane::homesim {

namespace {

// Upper bound on the events held for the report; past it the oldest go first.
constexpr qsizetype kTelemetryDemoKept = 5000;

struct TelemetryDemoState {
    QStringList script;
    QJsonArray events;
    // Keys stay here even after their events are trimmed from the list, so a late repeat still
    // counts as dropped.
    QSet<QString> seen;
    int posts = 0;
};

// The names the script route accepts. Each is compared by its text in the events handler, so a
// name added here without a branch there would act like a normal post.
const QStringList& telemetryDemoAnswers()
{
    static const QStringList answers{QStringLiteral("422"), QStringLiteral("503"), QStringLiteral("no-dropped"),
                                     QStringLiteral("slow")};
    return answers;
}

// Stores the new events of a batch and builds the receipt. An event is identified by device id and
// sequence number: a batch of d1/1, d1/2, d1/1 gives accepted 2 and dropped 1. A missing id reads
// as empty and a missing seq as 0, so such events share the key "/0" and only the first is kept.
SimResponse telemetryDemoStore(TelemetryDemoState& state, const QJsonArray& events, bool withDropped)
{
    qint64 accepted = 0;
    qint64 dropped = 0;
    for (const QJsonValue& value : events) {
        const QJsonObject event = value.toObject();
        const QString key = event.value(QStringLiteral("device")).toObject().value(QStringLiteral("id")).toString()
            + QLatin1Char('/') + QString::number(event.value(QStringLiteral("seq")).toInteger());
        if (state.seen.contains(key)) {
            ++dropped;
            continue;
        }
        state.seen.insert(key);
        state.events.append(event);
        ++accepted;
    }
    while (state.events.size() > kTelemetryDemoKept) state.events.removeFirst();
    QJsonObject receipt{{QStringLiteral("accepted"), accepted}};
    // Leaving the count out changes only the receipt; duplicates are still skipped.
    if (withDropped) receipt.insert(QStringLiteral("dropped"), dropped);
    return SimResponse::json(receipt);
}

} // namespace

void installTelemetryDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    auto state = std::make_shared<TelemetryDemoState>();

    server.route("POST", QStringLiteral("/api/home/telemetry/events"), signedIn([state](const SimRequest& request) {
                     const QJsonValue events = request.json().toObject().value(QStringLiteral("events"));
                     if (!events.isArray()) return SimResponse::error(400, QStringLiteral("expected {\"events\": [...]}"));
                     // Counted after the shape check but before the scripted answer, so scripted
                     // refusals count as posts while malformed bodies neither count nor use up an
                     // answer.
                     ++state->posts;
                     const QString answer = state->script.isEmpty() ? QString() : state->script.takeFirst();
                     // Both refusals return before the batch is stored, so its keys are not marked
                     // as seen and a resend can still be accepted.
                     if (answer == QLatin1String("422")) return SimResponse::error(422, QStringLiteral("The batch was refused."));
                     if (answer == QLatin1String("503"))
                         return SimResponse::error(503, QStringLiteral("Telemetry is not taking events right now."));
                     SimResponse stored = telemetryDemoStore(*state, events.toArray(), answer != QLatin1String("no-dropped"));
                     // The events are already stored when the delay is set, so a client that gives
                     // up and resends gets them counted as dropped.
                     if (answer == QLatin1String("slow")) stored.withDelay(500);
                     return stored;
                 }));
    server.route("POST", QStringLiteral("/api/homesim/telemetry/script"), signedIn([state](const SimRequest& request) {
                     const QJsonArray asked = request.json().toObject().value(QStringLiteral("answers")).toArray();
                     // Names are gathered in a local list first, so one unknown name rejects the
                     // whole request and leaves the queue as it was.
                     QStringList answers;
                     for (const QJsonValue& value : asked) {
                         if (!telemetryDemoAnswers().contains(value.toString()))
                             return SimResponse::error(400, QStringLiteral("unknown answer"));
                         answers.append(value.toString());
                     }
                     state->script.append(answers);
                     // "queued" is the total now waiting: one left over plus two new gives 3.
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("queued"), state->script.size()}});
                 }));
    server.route("GET", QStringLiteral("/api/homesim/telemetry/received"), signedIn([state](const SimRequest&) {
                     return SimResponse::json(QJsonObject{{QStringLiteral("posts"), state->posts}, {QStringLiteral("events"), state->events}});
                 }));
}

} // namespace tolvane::homesim
