/*
 * Serves question cards from a fixture and takes their answers, all on one in-memory state that
 * the route handlers share. Install loads the cards session by session, turns their relative times
 * into timestamps and then registers the routes; loading comes first because the POST routes are
 * made from the loaded card ids. A GET goes from the session to its ids to the cards, and a POST
 * changes the stored card, so the next GET shows the result. A scripted mode on a session can put
 * a failure in place of the list or of an answer.
 */
#include "homesim/demo/AskCardsDemo.h"

#include "homesim/DemoFleet.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <memory>

namespace tolvane::homesim {

namespace {

// Keeps the session key beside the card, so that a POST, which knows just the card id, can find
// the scripted mode of its session.
struct AskDemoCard {
    QString session; // "machine|cli|id"
    QJsonObject card;
};

// A card is stored once, by id; the sessions hold lists of ids, which give the order that a QHash
// lacks. A session without an entry in modes reads as an empty mode and behaves normally.
struct AskDemoState {
    QHash<QString, QString> modes;        // session -> scripted mode
    QHash<QString, QStringList> sessions; // session -> card ids in order
    QHash<QString, AskDemoCard> cards;    // card id -> card
};

QString askDemoKey(const QString& machine, const QString& cli, const QString& id)
{
    return machine + QLatin1Char('|') + cli + QLatin1Char('|') + id;
}

QString askDemoTime(const QDateTime& at)
{
    return at.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

SimResponse askDemoRefusal(int status, const QString& code, const QString& error)
{
    return SimResponse::json(
        QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("code"), code}, {QStringLiteral("error"), error}}, status);
}

SimResponse askDemoHtml500()
{
    return SimResponse::html("<html><body><h1>Internal Server Error</h1></body></html>", 500);
}

// Both numbers count from the install time, so expiresInSeconds is not a span from createdAt: an
// offset of -60 and a life of 600 give a card created one minute before install that expires ten
// minutes after it. A missing number counts as 0.
void askDemoAdd(AskDemoState& state, const QString& session, const QJsonArray& cards, const QDateTime& installed)
{
    for (const QJsonValue& value : cards) {
        QJsonObject card = value.toObject();
        // take() also removes the relative field, so clients see just the timestamps made from it.
        const qint64 offset = card.take(QStringLiteral("createdAtOffset")).toInteger();
        const qint64 life = card.take(QStringLiteral("expiresInSeconds")).toInteger();
        card.insert(QStringLiteral("createdAt"), askDemoTime(installed.addSecs(offset)));
        card.insert(QStringLiteral("expiresAt"), askDemoTime(installed.addSecs(life)));
        const QString id = card.value(QStringLiteral("cardId")).toString();
        state.sessions[session].append(id);
        state.cards.insert(id, AskDemoCard{session, card});
    }
}

/// The card after an answer: the answers without secret values, their ids in "sentSecure".
QJsonObject askDemoAnswered(QJsonObject card, const QJsonObject& body)
{
    card.insert(QStringLiteral("state"), QStringLiteral("answered"));
    card.insert(QStringLiteral("answeredAt"), askDemoTime(QDateTime::currentDateTimeUtc()));
    // An own answer wins: when the body has this key, its "answers" are not looked at and no
    // "sentSecure" is added.
    if (body.contains(QStringLiteral("ownAnswer"))) {
        card.insert(QStringLiteral("ownAnswer"), body.value(QStringLiteral("ownAnswer")).toString());
        return card;
    }
    const QJsonObject answers = body.value(QStringLiteral("answers")).toObject();
    QJsonObject shown;
    QJsonArray secure;
    // Goes by the fields of the card, not by the keys of the body, so an id the card does not have
    // is dropped. With a text field "a" and an otp field "b", the body answers {"a": "x", "b":
    // "12", "c": "y"} give answers {"a": "x"} and sentSecure ["b"].
    for (const QJsonValue& value : card.value(QStringLiteral("fields")).toArray()) {
        const QJsonObject field = value.toObject();
        const QString id = field.value(QStringLiteral("id")).toString();
        if (!answers.contains(id)) continue;
        const QString type = field.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("secret") || type == QLatin1String("otp")) secure.append(id);
        else shown.insert(id, answers.value(id));
    }
    card.insert(QStringLiteral("answers"), shown);
    card.insert(QStringLiteral("sentSecure"), secure);
    return card;
}

} // namespace

void installAskCardsDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn)
{
    auto state = std::make_shared<AskDemoState>();
    // Read once, so the times of all cards share one base and keep their distances.
    const QDateTime installed = QDateTime::currentDateTimeUtc();
    const QJsonObject fixture = DemoFleet::fixture(QStringLiteral("ask-cards/cards"));
    const auto sessionOf = [](const QJsonObject& s) {
        return askDemoKey(s.value(QStringLiteral("machine")).toString(), s.value(QStringLiteral("cli")).toString(),
                          s.value(QStringLiteral("id")).toString());
    };
    for (const QJsonValue& value : fixture.value(QStringLiteral("sessions")).toArray()) {
        const QJsonObject s = value.toObject();
        askDemoAdd(*state, sessionOf(s), s.value(QStringLiteral("cards")).toArray(), installed);
    }
    for (const QJsonValue& value : fixture.value(QStringLiteral("scripted")).toArray()) {
        const QJsonObject s = value.toObject();
        state->modes.insert(sessionOf(s), s.value(QStringLiteral("mode")).toString());
        askDemoAdd(*state, sessionOf(s), s.value(QStringLiteral("cards")).toArray(), installed);
    }

    server.route("GET", QStringLiteral("/api/home/ask-cards"), signedIn([state](const SimRequest& request) {
        const QString machine = request.queryValue(QStringLiteral("machine"));
        const QString cli = request.queryValue(QStringLiteral("cli"));
        const QString id = request.queryValue(QStringLiteral("id"));
        if (machine.isEmpty() || cli.isEmpty() || id.isEmpty())
            return askDemoRefusal(400, QStringLiteral("bad_request"), QStringLiteral("machine, cli and id are required"));
        const QString session = askDemoKey(machine, cli, id);
        const QString mode = state->modes.value(session);
        if (mode == QLatin1String("listHtml500")) return askDemoHtml500();
        // Valid JSON with a wrong card: its cardId is a number where real cards have a text, and
        // the other fields are absent.
        if (mode == QLatin1String("listMalformed"))
            return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                 {QStringLiteral("cards"), QJsonArray{QJsonObject{{QStringLiteral("cardId"), 7}}}}});
        QJsonArray cards;
        // A session that is not known has no ids and gets an empty list with ok, not an error.
        for (const QString& cardId : state->sessions.value(session)) cards.append(state->cards.value(cardId).card);
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("cards"), cards}});
    }));

    // One route per card and action: the path is matched percent-decoded.
    for (auto it = state->cards.cbegin(); it != state->cards.cend(); ++it) {
        // The routes are fixed at install, three for each card loaded above; a card put into the
        // state later would have none.
        const QString cardId = it.key();
        for (const QString& action : {QStringLiteral("answer"), QStringLiteral("decline"), QStringLiteral("dismiss")}) {
            const QString path = QStringLiteral("/api/home/ask-cards/") + cardId + QLatin1Char('/') + action;
            server.route("POST", path, signedIn([state, cardId, action](const SimRequest& request) {
                // A reference into the shared hash, so the changes below are kept. The id came
                // from the keys of this hash, so operator[] finds the card instead of inserting an
                // empty one.
                AskDemoCard& held = state->cards[cardId];
                const QString mode = state->modes.value(held.session);
                const QJsonValue parsed = request.json();
                if (!parsed.isObject())
                    return askDemoRefusal(400, QStringLiteral("bad_request"), QStringLiteral("The body is not a JSON object."));
                const QJsonObject body = parsed.toObject();
                // Just "answer" needs content; the other two actions accept any JSON object, even
                // {}.
                if (action == QLatin1String("answer") && !body.value(QStringLiteral("answers")).isObject() &&
                    !body.value(QStringLiteral("ownAnswer")).isString())
                    return askDemoRefusal(400, QStringLiteral("bad_request"), QStringLiteral("Send answers or an own answer."));
                // The scripted failures return before the card is touched, so it keeps its state
                // and a retry gets the same reply.
                if (mode == QLatin1String("answerHtml500")) return askDemoHtml500();
                if (mode == QLatin1String("notOk")) return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}});
                // Tested before any change, so a card takes one outcome: after a dismiss, an
                // answer gets 409.
                if (mode == QLatin1String("notWaiting") ||
                    held.card.value(QStringLiteral("state")).toString() != QLatin1String("waiting"))
                    return askDemoRefusal(409, QStringLiteral("not_waiting"), QStringLiteral("This question is no longer waiting."));
                if (action == QLatin1String("answer")) held.card = askDemoAnswered(held.card, body);
                else
                    held.card.insert(QStringLiteral("state"), action == QLatin1String("decline") ? QStringLiteral("declined")
                                                                                              : QStringLiteral("dismissed"));
                SimResponse answer =
                    SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("card"), held.card}});
                // The card has already changed here; this mode affects just the reply.
                if (mode == QLatin1String("slow")) answer.delayMs = 3000;
                return answer;
            }));
        }
    }
}

} // namespace tolvane::homesim
