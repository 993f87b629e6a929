/*
 * Simulates a supervisor that acts on sessions only through approval cards, and keeps a list of
 * watched sessions beside them. A card is requested, then approved, then executed, or denied
 * before it is executed; each step stamps a time on the card, and executing does nothing beyond
 * that stamp. The stage of a card is read from which stamps it has, so the counts and the checks
 * share one rule. Cards and watches are loaded from fixtures once and changed in memory, while the
 * inspect, tail and preflight routes give scripted answers that do not depend on them.
 */
#include "homesim/demo/SupervisorDemo.h"

#include "homesim/DemoFleet.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QUuid>

namespace tolvane::homesim {

namespace {

// Shared by the handlers that read or change cards and watches.
struct SupervisorDemoState {
    // In order of creation after the fixture's own. "approvedAt", "consumedAt" and "deniedAt" are
    // present only once that step has happened, and their presence is what gets tested.
    QJsonArray cards;
    // At most one watch is added per session. An entry may carry a "fresh" mark, which is internal
    // and stripped from answers.
    QJsonArray watches;
    qint64 intervalSeconds = 30;
};

QString supervisorNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// No status is passed here, so a caller tells a refusal by "ok" being false in the body.
SimResponse supervisorRefusal(const QString& error)
{
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}});
}

/// The "session" member of a body when it names machine, cli and id as texts.
std::optional<QJsonObject> supervisorSessionOf(const QJsonObject& body)
{
    // A missing or non-object "session" becomes an empty object and fails on the first key. The
    // texts themselves may be empty.
    const QJsonObject s = body.value(QStringLiteral("session")).toObject();
    for (const char* key : {"machine", "cli", "id"})
        if (!s.value(QLatin1String(key)).isString()) return std::nullopt;
    // Rebuilt from the three keys alone, so extra members sent by a caller are dropped and two
    // sessions can be compared as whole objects.
    return QJsonObject{{QStringLiteral("machine"), s.value(QStringLiteral("machine"))},
                       {QStringLiteral("cli"), s.value(QStringLiteral("cli"))},
                       {QStringLiteral("id"), s.value(QStringLiteral("id"))}};
}

// Executed and denied cards are both finished. A card that is only approved is not, since it can
// still be executed or denied.
bool cardFinished(const QJsonObject& card)
{
    return card.contains(QStringLiteral("consumedAt")) || card.contains(QStringLiteral("deniedAt"));
}

// Lists the tools, the cards and a summary that puts each card in exactly one of three counts.
QJsonObject toolsAnswer(const SupervisorDemoState& state)
{
    qint64 finished = 0, pending = 0, approved = 0;
    for (const QJsonValue& v : state.cards) {
        const QJsonObject c = v.toObject();
        // Finished is tested first because an executed card keeps its "approvedAt". One card with
        // no stamp, one with only "approvedAt" and one with "approvedAt" and "consumedAt" count as
        // one pending, one approved and one finished.
        if (cardFinished(c)) ++finished;
        else if (c.contains(QStringLiteral("approvedAt"))) ++approved;
        else ++pending;
    }
    QJsonObject tools;
    // Only send, handoff and kill are marked as mutating; the other four are listed with false.
    for (const char* tool : {"inspect", "tail", "preflight", "send", "handoff", "kill", "watch"})
        tools.insert(QLatin1String(tool), QJsonObject{{QStringLiteral("mutating"), QString::fromLatin1(tool) == QLatin1String("send")
                                                           || QString::fromLatin1(tool) == QLatin1String("handoff")
                                                           || QString::fromLatin1(tool) == QLatin1String("kill")}});
    return QJsonObject{{QStringLiteral("ok"), true},
                       {QStringLiteral("tools"), tools},
                       {QStringLiteral("approvalCards"), state.cards},
                       {QStringLiteral("approvalSummary"),
                        QJsonObject{{QStringLiteral("finished"), finished},
                                    {QStringLiteral("pending"), pending},
                                    {QStringLiteral("approvedUnconsumed"), approved}}}};
}

// Returns the position of the first card with this id, or -1 when there is none.
qsizetype cardIndex(const SupervisorDemoState& state, const QString& id)
{
    for (qsizetype i = 0; i < state.cards.size(); ++i)
        if (state.cards.at(i).toObject().value(QStringLiteral("id")).toString() == id) return i;
    return -1;
}

// Creates a pending card and answers with its id, which the approve, execute and deny routes
// expect as "approvalId". The tool only has to be a non-empty text; it is not compared with the
// tools list.
SimResponse approval(SupervisorDemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    const std::optional<QJsonObject> session = supervisorSessionOf(body);
    const QString tool = body.value(QStringLiteral("tool")).toString();
    if (!session || tool.isEmpty()) return supervisorRefusal(QStringLiteral("An approval needs a tool and an exact session."));
    // The Id128 form has no braces or dashes, so the first four characters are hex digits and the
    // id looks like "apr-3f9c".
    const QString id = QStringLiteral("apr-") + QUuid::createUuid().toString(QUuid::Id128).left(4);
    // None of the three stamps is set, which is what makes the card pending. "denialReason" is
    // there from the start as an empty text and is filled in on denial.
    QJsonObject card{{QStringLiteral("id"), id},
                     {QStringLiteral("tool"), tool},
                     {QStringLiteral("session"), *session},
                     {QStringLiteral("actor"), QStringLiteral("owner")},
                     {QStringLiteral("detail"), QStringLiteral("Requested from the desktop.")},
                     {QStringLiteral("args"), body.value(QStringLiteral("args")).toObject()},
                     {QStringLiteral("createdAt"), supervisorNow()},
                     {QStringLiteral("denialReason"), QString()}};
    state.cards.append(card);
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                         {QStringLiteral("message"), QStringLiteral("Approval card created; nothing has run yet.")},
                                         {QStringLiteral("session"), *session},
                                         {QStringLiteral("approval"), QJsonObject{{QStringLiteral("id"), id}}}});
}

/// Marks the card named by the body's "approvalId" with `key` (approvedAt, consumedAt, deniedAt).
SimResponse markCard(SupervisorDemoState& state, const SimRequest& request, const QString& key)
{
    const QJsonObject body = request.json().toObject();
    const qsizetype index = cardIndex(state, body.value(QStringLiteral("approvalId")).toString());
    if (index < 0) return supervisorRefusal(QStringLiteral("No such approval."));
    QJsonObject card = state.cards.at(index).toObject();
    // Finished cards are final: this one check stops a second run, a denial after a run and an
    // approval after a denial.
    if (cardFinished(card)) return supervisorRefusal(QStringLiteral("That approval was already used."));
    // Only running needs an earlier approval. A pending card can be denied directly, and an
    // approved one can still be denied, which makes it finished.
    if (key == QLatin1String("consumedAt") && !card.contains(QStringLiteral("approvedAt")))
        return supervisorRefusal(QStringLiteral("Approve the card before running it."));
    card.insert(key, supervisorNow());
    if (key == QLatin1String("approvedAt")) card.insert(QStringLiteral("approvedBy"), QStringLiteral("owner"));
    if (key == QLatin1String("deniedAt"))
        card.insert(QStringLiteral("denialReason"), body.value(QStringLiteral("reason")).toString());
    // The card above is a copy, since QJsonArray hands out values, so the stamps are lost unless
    // it is written back.
    state.cards.replace(index, card);
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                         {QStringLiteral("session"), card.value(QStringLiteral("session"))},
                                         {QStringLiteral("message"), QStringLiteral("Done.")}});
}

// Drops executed and denied cards and keeps the rest in order. The exact confirmation text is
// required, so an empty body clears nothing.
SimResponse clearFinished(SupervisorDemoState& state, const SimRequest& request)
{
    if (request.json().toObject().value(QStringLiteral("confirmation")).toString() != QLatin1String("clear-finished"))
        return supervisorRefusal(QStringLiteral("Confirm clearing finished approvals."));
    QJsonArray kept;
    qint64 total = 0, pending = 0, approved = 0;
    // Splits and counts in one pass. With two finished, one pending and one approved card,
    // "cleared" says 2 and "retained" says 0 finished, 1 pending and 1 approved.
    for (const QJsonValue& v : std::as_const(state.cards)) {
        const QJsonObject c = v.toObject();
        if (cardFinished(c)) {
            ++total;
            continue;
        }
        kept.append(c);
        if (c.contains(QStringLiteral("approvedAt"))) ++approved;
        else ++pending;
    }
    state.cards = kept;
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                         {QStringLiteral("cleared"), QJsonObject{{QStringLiteral("total"), total}}},
                                         {QStringLiteral("retained"), QJsonObject{{QStringLiteral("finished"), 0},
                                                                                  {QStringLiteral("pending"), pending},
                                                                                  {QStringLiteral("approvedUnconsumed"), approved}}}});
}

// Builds the list sent for both reading and changing watches, without altering the state.
QJsonObject watchesAnswer(const SupervisorDemoState& state)
{
    QJsonArray list;
    for (const QJsonValue& v : state.watches) {
        // Works on a copy, so taking "fresh" out hides it from the answer while the stored watch
        // keeps it and gets new times on the next read.
        QJsonObject w = v.toObject();
        // A fresh watch was checked a few seconds ago, whenever it is read.
        if (w.take(QStringLiteral("fresh")).toBool()) {
            // Both times are set to eight seconds before the read. Watches without the mark keep
            // whatever times they were stored with.
            const QString at = QDateTime::currentDateTimeUtc().addSecs(-8).toString(Qt::ISODateWithMs);
            w.insert(QStringLiteral("checkedAt"), at);
            w.insert(QStringLiteral("changedAt"), at);
        }
        list.append(w);
    }
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("watches"), list}, {QStringLiteral("intervalSeconds"), state.intervalSeconds}};
}

// Adds, switches or removes the watch of one session, and answers with the full list so the caller
// need not read it again.
SimResponse changeWatch(SupervisorDemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    const std::optional<QJsonObject> session = supervisorSessionOf(body);
    if (!session) return supervisorRefusal(QStringLiteral("A watch needs an exact session."));
    qsizetype index = -1;
    // The whole session object must be equal, so the same id on another machine or CLI is a
    // different watch.
    for (qsizetype i = 0; i < state.watches.size(); ++i)
        if (state.watches.at(i).toObject().value(QStringLiteral("session")).toObject() == *session) index = i;
    // Removal is decided before "enabled" is looked at, so a removing body need not carry it.
    // Removing a session that is not watched is no error and returns the list unchanged.
    if (body.value(QStringLiteral("remove")).toBool()) {
        if (index >= 0) state.watches.removeAt(index);
        return SimResponse::json(watchesAnswer(state));
    }
    // Checked before anything is stored, so a missing or non-boolean value neither adds nor
    // changes a watch.
    if (!body.value(QStringLiteral("enabled")).isBool()) return supervisorRefusal(QStringLiteral("Say whether the watch is on."));
    const bool enabled = body.value(QStringLiteral("enabled")).toBool();
    if (index < 0) {
        // A new watch has no title of its own, so the session id stands in. It is marked fresh
        // even when added switched off.
        state.watches.append(QJsonObject{{QStringLiteral("session"), *session},
                                         {QStringLiteral("title"), session->value(QStringLiteral("id")).toString()},
                                         {QStringLiteral("enabled"), enabled},
                                         {QStringLiteral("source"), QStringLiteral("terminal")},
                                         {QStringLiteral("tail"), QString()},
                                         {QStringLiteral("fresh"), true}});
    } else {
        QJsonObject w = state.watches.at(index).toObject();
        w.insert(QStringLiteral("enabled"), enabled);
        // Only switching on marks the watch fresh; switching off leaves an existing mark as it is.
        if (enabled) w.insert(QStringLiteral("fresh"), true);
        state.watches.replace(index, w);
    }
    return SimResponse::json(watchesAnswer(state));
}

} // namespace

// Loads the fixtures and registers the routes, each wrapped in signedIn. The state is held by
// shared pointer, so it lives on with the handlers after this returns.
void installSupervisorDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn)
{
    auto state = std::make_shared<SupervisorDemoState>();
    state->cards = DemoFleet::fixture(QStringLiteral("supervisor/cards")).value(QStringLiteral("approvalCards")).toArray();
    const QJsonObject watches = DemoFleet::fixture(QStringLiteral("supervisor/watches"));
    state->watches = watches.value(QStringLiteral("watches")).toArray();
    // Falls back to 30 when the fixture gives no whole number.
    state->intervalSeconds = watches.value(QStringLiteral("intervalSeconds")).toInteger(30);

    const QString base = QStringLiteral("/api/home/supervisor/");
    server.route("GET", base + QStringLiteral("tools"), signedIn([state](const SimRequest&) { return SimResponse::json(toolsAnswer(*state)); }));
    // Answers from a fixed table and covers three cases: machines with live sessions, one that
    // answers with none, and one that is disconnected and carries an error while the overall
    // answer stays ok.
    server.route("POST", base + QStringLiteral("inspect"), signedIn([](const SimRequest& request) {
        const QString only = request.json().toObject().value(QStringLiteral("machine")).toString();
        const auto live = [](std::initializer_list<const char*> ids) {
            QJsonArray sessions;
            for (const char* id : ids) sessions.append(QJsonObject{{QStringLiteral("id"), QLatin1String(id)}});
            return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("sessions"), sessions}};
        };
        QJsonObject machines{{QStringLiteral("server"), live({"orch-7d41c2a9b3e5", "srv-claude-2"})},
                             {QStringLiteral("workstation"), live({"7d41c2a9-3b5e-4f10-9a11-0c2f6b8e1d01"})},
                             {QStringLiteral("studio-mac"), live({})},
                             {QStringLiteral("build-box"), QJsonObject{{QStringLiteral("ok"), false},
                                                                       {QStringLiteral("error"), QStringLiteral("Build box is disconnected.")}}}};
        // Narrows the answer to the named machine. For an unknown name the looked-up value is
        // undefined, which QJsonObject does not store, so "machines" comes back empty.
        if (!only.isEmpty()) machines = QJsonObject{{only, machines.value(only)}};
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("machines"), machines}});
    }));
    // Returns the same terminal text for any well-formed session; only the echoed session and the
    // time differ. Whether the session exists is not checked.
    server.route("POST", base + QStringLiteral("tail"), signedIn([](const SimRequest& request) {
        const std::optional<QJsonObject> session = supervisorSessionOf(request.json().toObject());
        if (!session) return supervisorRefusal(QStringLiteral("Name one exact session."));
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                             {QStringLiteral("session"), *session},
                                             {QStringLiteral("source"), QStringLiteral("terminal")},
                                             {QStringLiteral("updatedAt"), supervisorNow()},
                                             {QStringLiteral("tail"), QStringLiteral("$ npm test\n212 passing\n2 failing\n  1) checkout flow\n  2) refund flow")}});
    }));
    // Any session with the three texts passes; the answer does not depend on cards or on the
    // inspect table.
    server.route("POST", base + QStringLiteral("preflight"), signedIn([](const SimRequest& request) {
        const std::optional<QJsonObject> session = supervisorSessionOf(request.json().toObject());
        if (!session) return supervisorRefusal(QStringLiteral("Name one exact session."));
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                             {QStringLiteral("session"), *session},
                                             {QStringLiteral("message"), QStringLiteral("This exact session can take a follow-up or a hand-off.")}});
    }));
    server.route("POST", base + QStringLiteral("approval"), signedIn([state](const SimRequest& r) { return approval(*state, r); }));
    // Approve, execute and deny differ only in the stamp they pass to markCard, which keeps the
    // rules on order in one place.
    server.route("POST", base + QStringLiteral("approve"),
                 signedIn([state](const SimRequest& r) { return markCard(*state, r, QStringLiteral("approvedAt")); }));
    server.route("POST", base + QStringLiteral("execute"),
                 signedIn([state](const SimRequest& r) { return markCard(*state, r, QStringLiteral("consumedAt")); }));
    server.route("POST", base + QStringLiteral("deny"),
                 signedIn([state](const SimRequest& r) { return markCard(*state, r, QStringLiteral("deniedAt")); }));
    server.route("POST", base + QStringLiteral("clear-finished"),
                 signedIn([state](const SimRequest& r) { return clearFinished(*state, r); }));
    server.route("GET", base + QStringLiteral("watches"), signedIn([state](const SimRequest&) { return SimResponse::json(watchesAnswer(*state)); }));
    // Shares its path with the read route above and is told apart by the method; both answer in
    // the same shape.
    server.route("POST", base + QStringLiteral("watches"), signedIn([state](const SimRequest& r) { return changeWatch(*state, r); }));
}

} // namespace tolvane::homesim
