/*
 * Simulates the prompts that CLI sessions put to their user, and the sessions' sign-in status,
 * from one fixture. Installing fills a shared state with a queue of prompts per session and a
 * table of signed-out sessions. The poll route shows the prompt at a session's index; the answer
 * and dismiss routes move that index on, so the next poll shows the following prompt or none. A
 * session with a mode gives a scripted odd answer instead. The route handlers hold the same state
 * through a shared pointer, so a change made by one is seen by the others.
 */
#include "homesim/demo/InteractionDemo.h"

#include "homesim/DemoFleet.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <memory>

namespace tolvane::homesim {

namespace {

// One session's prompt queue and its position in it. The index starts at 0 and stops at
// prompts.size(), which means that nothing is left to show.
struct InteractionSession {
    QJsonArray prompts;
    qsizetype index = 0;
    // Empty for an ordinary session. The handlers compare it as an exact, case-sensitive string,
    // and any non-empty value keeps an answer from advancing the queue.
    QString mode;
    // Held apart from the prompts so that the fixture objects stay unchanged. Prompts with the
    // same id within one session would share an expiry.
    QHash<QString, QString> expiry; // prompt id -> expiresAt
};

// The sessions change as prompts are answered or dismissed; the signed-out table is filled at
// installation and then just read.
struct InteractionDemoState {
    QHash<QString, InteractionSession> sessions; // "machine|cli|id"
    QHash<QString, QJsonObject> signedOut;       // "machine|cli|id" -> status
};

// The lookup key for both tables. The order machine, cli, id has to match between filling and
// reading, or a known session would not be found.
QString interactionDemoKey(const QString& machine, const QString& cli, const QString& id)
{
    return machine + QLatin1Char('|') + cli + QLatin1Char('|') + id;
}

// UTC time in ISO format with milliseconds, shifted by the offset: 900 gives a time 15 minutes
// ahead, -300 one five minutes back.
QString interactionDemoNow(qint64 offsetSeconds = 0)
{
    return QDateTime::currentDateTimeUtc().addSecs(offsetSeconds).toString(Qt::ISODateWithMs);
}

// The three fields that name a session, used as the base to which the poll, receipt and sign-in
// answers add their own fields.
QJsonObject interactionDemoEcho(const QString& machine, const QString& cli, const QString& id)
{
    return QJsonObject{{QStringLiteral("machine"), machine}, {QStringLiteral("cli"), cli}, {QStringLiteral("id"), id}};
}

/// The prompt a session shows now, with its expiry fixed when first read.
std::optional<QJsonObject> interactionDemoCurrent(InteractionSession& session)
{
    // A used-up queue and a session whose fixture has no prompts both end here, so callers must
    // test the result before reading it.
    if (session.index >= session.prompts.size()) return std::nullopt;
    QJsonObject prompt = session.prompts.at(session.index).toObject();
    const QString id = prompt.value(QStringLiteral("id")).toString();
    // Storing the time on the first read keeps later polls from pushing the expiry forward: first
    // read at 12:00, the prompt still says 12:15 when polled at 12:10.
    if (!session.expiry.contains(id)) session.expiry.insert(id, interactionDemoNow(15 * 60));
    prompt.insert(QStringLiteral("expiresAt"), session.expiry.value(id));
    return prompt;
}

// A refusal carried in the body as "ok": false with a reason, unlike SimResponse::error, which the
// handlers use with status 400 for malformed requests.
SimResponse interactionDemoRefused(const QString& error)
{
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}});
}

} // namespace

void installInteractionDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn)
{
    // The handlers below capture this pointer by value, so the state outlives this function for as
    // long as a handler is kept.
    auto state = std::make_shared<InteractionDemoState>();
    const QJsonObject fixture = DemoFleet::fixture(QStringLiteral("interaction/prompts"));
    for (const QJsonValue& value : fixture.value(QStringLiteral("sessions")).toArray()) {
        const QJsonObject s = value.toObject();
        InteractionSession session;
        session.prompts = s.value(QStringLiteral("prompts")).toArray();
        state->sessions.insert(interactionDemoKey(s.value(QStringLiteral("machine")).toString(),
                                                  s.value(QStringLiteral("cli")).toString(),
                                                  s.value(QStringLiteral("id")).toString()),
                               session);
    }
    // The scripted sessions share this one prompt text but get their own index and expiry. They
    // are inserted after the plain sessions, so an entry with the same key would replace the plain
    // one.
    const QJsonObject scriptedPrompt = fixture.value(QStringLiteral("scriptedPrompt")).toObject();
    for (const QJsonValue& value : fixture.value(QStringLiteral("scripted")).toArray()) {
        const QJsonObject s = value.toObject();
        InteractionSession session;
        session.prompts = QJsonArray{scriptedPrompt};
        session.mode = s.value(QStringLiteral("mode")).toString();
        state->sessions.insert(interactionDemoKey(s.value(QStringLiteral("machine")).toString(),
                                                  s.value(QStringLiteral("cli")).toString(),
                                                  s.value(QStringLiteral("id")).toString()),
                               session);
    }
    for (const QJsonValue& value : fixture.value(QStringLiteral("signedOut")).toArray()) {
        const QJsonObject s = value.toObject();
        // The whole fixture row is stored, because the sign-in route returns it unchanged as its
        // answer.
        state->signedOut.insert(interactionDemoKey(s.value(QStringLiteral("machine")).toString(),
                                                   s.value(QStringLiteral("cli")).toString(),
                                                   s.value(QStringLiteral("id")).toString()),
                                s);
    }

    server.route("GET", QStringLiteral("/api/home/chat/interaction"), signedIn([state](const SimRequest& request) {
        const QString machine = request.queryValue(QStringLiteral("machine"));
        const QString cli = request.queryValue(QStringLiteral("cli"));
        const QString id = request.queryValue(QStringLiteral("id"));
        if (machine.isEmpty() || cli.isEmpty() || id.isEmpty())
            return SimResponse::error(400, QStringLiteral("machine, cli and id are required"));
        QJsonObject body = interactionDemoEcho(machine, cli, id);
        body.insert(QStringLiteral("ok"), true);
        body.insert(QStringLiteral("observedAt"), interactionDemoNow());
        const auto it = state->sessions.find(interactionDemoKey(machine, cli, id));
        // An unknown session is not an error when polled: it gets the same answer as one without
        // prompts, "ok" with no "interaction".
        if (it == state->sessions.end()) return SimResponse::json(body);
        // Returns before the prompt is read, so this poll does not start the prompt's expiry.
        if (it->mode == QLatin1String("pollHtml500"))
            return SimResponse::html("<html><body><h1>Internal Server Error</h1></body></html>", 500);
        // The two snapshot modes overwrite fields already in the body, then go on to include the
        // prompt as usual.
        if (it->mode == QLatin1String("staleSnapshot")) body.insert(QStringLiteral("observedAt"), interactionDemoNow(-5 * 60));
        if (it->mode == QLatin1String("foreignSnapshot")) body.insert(QStringLiteral("id"), QStringLiteral("s-logrotate"));
        if (const std::optional<QJsonObject> prompt = interactionDemoCurrent(*it))
            body.insert(QStringLiteral("interaction"), *prompt);
        return SimResponse::json(body);
    }));

    server.route("POST", QStringLiteral("/api/home/chat/interaction"), signedIn([state](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        const QString machine = body.value(QStringLiteral("machine")).toString();
        const QString cli = body.value(QStringLiteral("cli")).toString();
        const QString id = body.value(QStringLiteral("id")).toString();
        const QString interactionId = body.value(QStringLiteral("interactionId")).toString();
        const QString requestId = body.value(QStringLiteral("requestId")).toString();
        const QString action = body.value(QStringLiteral("action")).toString();
        // The session is named in both the query and the body, and the two must agree before
        // anything is looked up.
        if (machine != request.queryValue(QStringLiteral("machine")) || cli != request.queryValue(QStringLiteral("cli")) ||
            id != request.queryValue(QStringLiteral("id")))
            return SimResponse::error(400, QStringLiteral("the body names another session"));
        if (requestId.isEmpty() || interactionId.isEmpty() || action.isEmpty())
            return SimResponse::error(400, QStringLiteral("interactionId, action and requestId are required"));
        const auto it = state->sessions.find(interactionDemoKey(machine, cli, id));
        if (it == state->sessions.end()) return interactionDemoRefused(QStringLiteral("no prompt"));
        const std::optional<QJsonObject> prompt = interactionDemoCurrent(*it);
        // Answering an earlier prompt again is refused here, as the session has moved on: with
        // prompts a and b, a second answer to a finds b on screen.
        if (!prompt || prompt->value(QStringLiteral("id")).toString() != interactionId)
            return interactionDemoRefused(QStringLiteral("stale"));
        // Checked after the stale test, so a stale answer to such a session still gets the plain
        // refusal.
        if (it->mode == QLatin1String("answerHtml500"))
            return SimResponse::html("<html><body><h1>Internal Server Error</h1></body></html>", 500);
        QJsonObject receipt = interactionDemoEcho(machine, cli, id);
        // The receipt modes each change one field and leave the rest as in a normal receipt;
        // "notOk", for example, still reports the status "submitted".
        receipt.insert(QStringLiteral("ok"), it->mode != QLatin1String("notOk"));
        receipt.insert(QStringLiteral("interactionId"), interactionId);
        receipt.insert(QStringLiteral("requestId"), it->mode == QLatin1String("wrongRequestId")
                                                         ? QStringLiteral("00000000-0000-0000-0000-000000000000")
                                                         : requestId);
        receipt.insert(QStringLiteral("status"),
                       it->mode == QLatin1String("queued") ? QStringLiteral("queued") : QStringLiteral("submitted"));
        // Just an ordinary session moves on. A scripted one keeps its prompt after an answer, so
        // the same odd receipt can be produced again.
        if (it->mode.isEmpty()) ++it->index;
        return SimResponse::json(receipt);
    }));

    server.route("POST", QStringLiteral("/api/home/chat/interaction/dismiss"), signedIn([state](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        const auto it = state->sessions.find(interactionDemoKey(body.value(QStringLiteral("machine")).toString(),
                                                                body.value(QStringLiteral("cli")).toString(),
                                                                body.value(QStringLiteral("id")).toString()));
        if (it == state->sessions.end()) return interactionDemoRefused(QStringLiteral("no prompt"));
        const std::optional<QJsonObject> prompt = interactionDemoCurrent(*it);
        // Dismissing needs the current prompt's id and the kind "notice"; a choice or text prompt
        // has to be answered through the other route.
        if (!prompt || prompt->value(QStringLiteral("id")) != body.value(QStringLiteral("interactionId")) ||
            prompt->value(QStringLiteral("kind")).toString() != QLatin1String("notice"))
            return interactionDemoRefused(QStringLiteral("not a notice on screen"));
        // The check above proved that a prompt exists, so the index cannot pass prompts.size().
        // Unlike answering, this step does not look at the mode.
        ++it->index;
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    server.route("GET", QStringLiteral("/api/home/auth/status"), signedIn([state](const SimRequest& request) {
        const QString machine = request.queryValue(QStringLiteral("machine"));
        const QString cli = request.queryValue(QStringLiteral("cli"));
        const QString id = request.queryValue(QStringLiteral("id"));
        if (machine.isEmpty() || cli.isEmpty() || id.isEmpty())
            return SimResponse::error(400, QStringLiteral("machine, cli and id are required"));
        const auto it = state->signedOut.constFind(interactionDemoKey(machine, cli, id));
        // Sessions outside the signed-out table, unknown ones included, are reported as signed in
        // below.
        if (it != state->signedOut.constEnd()) return SimResponse::json(*it);
        QJsonObject body = interactionDemoEcho(machine, cli, id);
        body.insert(QStringLiteral("state"), QStringLiteral("signed_in"));
        body.insert(QStringLiteral("label"), QStringLiteral("Signed in"));
        body.insert(QStringLiteral("detail"), QString());
        return SimResponse::json(body);
    }));
}

} // namespace tolvane::homesim
