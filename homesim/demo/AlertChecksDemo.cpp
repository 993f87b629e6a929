/*
 * Builds a fixed list of alerts from a fixture at installation and serves it as pages, single
 * reads, re-checks and feedback. The handlers share one state and find an alert by its position,
 * so the list must keep its size and order once the routes exist. Reads are not passive: a
 * re-check sets an alert to pending, and later reads of that alert, alone or in a page, count it
 * down to its new grade. Counts and verdict filters look at the check and not at the feedback.
 */
#include "homesim/demo/AlertChecksDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <memory>

namespace tolvane::homesim {

namespace {

// Ids are padded to three digits, which gives them equal width up to 999 alerts.
constexpr int kAlertDemoCount = 120;

// One alert as it is served, apart from the private "_template" key, which is taken out on the
// way. The grade keeps the fixture's value while the check inside the item changes.
struct AlertDemoEntry {
    QJsonObject item;
    /// The grade a new check gives ("correct", "vague", "wrong", "failed", ...).
    QString grade;
    /// Reads left before a re-check is graded; -1 when none runs.
    int settleReads = -1;
};

// Newest alert first; the index of an entry is what its routes use to reach it.
struct AlertDemoState {
    QList<AlertDemoEntry> entries;
};

// The grade decides the shape: pending and skipped carry a state alone, failed adds the error, and
// anything else counts as a finished check with that grade as its verdict. A grade missing from
// the score table scores 0.
QJsonObject alertDemoCheck(const QJsonObject& alert, const QString& grade, const QDateTime& at)
{
    QJsonObject check{{QStringLiteral("model"), QStringLiteral("gpt-6-luna")}, {QStringLiteral("effort"), QStringLiteral("high")}};
    if (grade == QLatin1String("pending")) {
        check.insert(QStringLiteral("state"), QStringLiteral("pending"));
    } else if (grade == QLatin1String("skipped")) {
        check.insert(QStringLiteral("state"), QStringLiteral("skipped"));
    } else if (grade == QLatin1String("failed")) {
        check.insert(QStringLiteral("state"), QStringLiteral("failed"));
        check.insert(QStringLiteral("error"), alert.value(QStringLiteral("error")));
    } else {
        static const QHash<QString, int> scores{{QStringLiteral("correct"), 5}, {QStringLiteral("vague"), 2}, {QStringLiteral("wrong"), 1}};
        check.insert(QStringLiteral("state"), QStringLiteral("done"));
        check.insert(QStringLiteral("verdict"), grade);
        check.insert(QStringLiteral("score"), scores.value(grade));
        // A template without this text yields an undefined value, and inserting that leaves the
        // key out of the check.
        check.insert(QStringLiteral("why"), alert.value(QStringLiteral("why")));
        check.insert(QStringLiteral("suggestion"), alert.value(QStringLiteral("suggestion")));
        check.insert(QStringLiteral("checkedAt"), at.toString(Qt::ISODate));
        // Derived from the time and not random, so the same check gets the same duration, from
        // 30000 to 44999 ms.
        check.insert(QStringLiteral("ms"), 30000 + int(at.toSecsSinceEpoch() % 15000));
    }
    return check;
}

// Alerts and sessions are taken in turn by remainder, each at its own list length, so both fixture
// lists need at least one element. Nothing here depends on the clock, so each run starts with the
// same data.
AlertDemoState alertDemoBuild()
{
    const QJsonObject fixture = DemoFleet::fixture(QStringLiteral("alert-checks/alerts"));
    const QJsonArray sessions = fixture.value(QStringLiteral("sessions")).toArray();
    const QJsonArray alerts = fixture.value(QStringLiteral("alerts")).toArray();
    static const QHash<QString, QString> machineNames{{QStringLiteral("server"), QStringLiteral("Home server")},
                                                      {QStringLiteral("mac"), QStringLiteral("This Mac")},
                                                      {QStringLiteral("windows"), QStringLiteral("Windows PC")}};
    AlertDemoState state;
    const QDateTime newest(QDate(2026, 11, 6), QTime(14, 41), Qt::UTC);
    for (int n = 0; n < kAlertDemoCount; ++n) {
        const QJsonObject alert = alerts.at(n % alerts.size()).toObject();
        const QJsonObject session = sessions.at(n % sessions.size()).toObject();
        // Alerts lie 21 minutes apart: the first is from 14:41, the next from 14:20, and the last
        // is 119 steps or 41 hours 39 minutes older than the first.
        const QDateTime sent = newest.addSecs(-qint64(n) * 1260);
        // Numbers run against the index, so the newest alert is al-120 and the oldest al-001.
        const QString number = QString::number(kAlertDemoCount - n).rightJustified(3, QLatin1Char('0'));
        const QString grade = alert.value(QStringLiteral("grade")).toString();
        QJsonObject item{{QStringLiteral("id"), QStringLiteral("al-") + number},
                         {QStringLiteral("sentAt"), sent.toString(Qt::ISODateWithMs)},
                         {QStringLiteral("kind"), alert.value(QStringLiteral("kind"))},
                         {QStringLiteral("surfaces"), n % 3 == 0 ? QJsonArray{QStringLiteral("apns"), QStringLiteral("web"), QStringLiteral("telegram")}
                                                                 : QJsonArray{QStringLiteral("apns"), QStringLiteral("web")}},
                         {QStringLiteral("title"), alert.value(QStringLiteral("title"))},
                         {QStringLiteral("body"), alert.value(QStringLiteral("body"))},
                         {QStringLiteral("reasonSource"), n % 4 == 1 ? QStringLiteral("fallback") : QStringLiteral("model")}};
        QJsonObject sessionObject = session;
        sessionObject.insert(QStringLiteral("id"), QStringLiteral("s-") + number);
        item.insert(QStringLiteral("session"), sessionObject);
        // The alerts at 1, 5, 9 and so on were marked as fallback above, so they name no writer
        // model.
        if (n % 4 != 1) item.insert(QStringLiteral("writerModel"), QStringLiteral("deepseek-v4"));
        if (n % 5 == 0) {
            const QString machine = session.value(QStringLiteral("machine")).toString();
            // A machine that has no entry in the name table is shown by its raw value.
            item.insert(QStringLiteral("subtitle"), machineNames.value(machine, machine) + QStringLiteral(" \u00B7 ")
                                                        + session.value(QStringLiteral("cli")).toString());
        }
        QJsonArray events;
        int step = 0;
        for (const QJsonValue& e : alert.value(QStringLiteral("events")).toArray()) {
            QJsonObject event = e.toObject();
            // The first event lies 60 seconds before the alert and the rest follow 20 seconds
            // apart, so a fourth falls on the moment of sending and a fifth would come after it.
            event.insert(QStringLiteral("at"), sent.addSecs(-60 + 20 * step++).toString(Qt::ISODate));
            events.append(event);
        }
        item.insert(QStringLiteral("context"), QJsonObject{{QStringLiteral("events"), events},
                                                           {QStringLiteral("truncated"), alert.value(QStringLiteral("truncated")).toBool()}});
        item.insert(QStringLiteral("check"), alertDemoCheck(alert, grade, sent.addSecs(50)));
        // Owner feedback is there from the start on alerts graded wrong at index 2, 18, 34 and so
        // on; elsewhere the key is absent.
        if (grade == QLatin1String("wrong") && n % 16 == 2)
            item.insert(QStringLiteral("vesk"), QJsonObject{{QStringLiteral("verdict"), QStringLiteral("wrong")},
                                                           {QStringLiteral("note"), QStringLiteral("It told me the opposite of what happened.")},
                                                           {QStringLiteral("at"), sent.addSecs(600).toString(Qt::ISODate)}});
        // The countdown stays at -1, so an alert that starts out as pending remains so until a
        // re-check is asked for.
        AlertDemoEntry entry{item, grade};
        // Remembers which fixture alert this one came from, so that a later re-check can take its
        // texts from there.
        entry.item.insert(QStringLiteral("_template"), n % alerts.size());
        state.entries.append(entry);
    }
    return state;
}

/// Moves a re-check on by one read; graded once its reads are used up.
QJsonObject alertDemoRead(AlertDemoEntry& entry, const QJsonArray& alerts)
{
    // A re-check starts at 1: the first read lowers it to 0 and still shows pending, and the
    // second finds 0, grades the alert and returns the result.
    if (entry.settleReads > 0) {
        --entry.settleReads;
    } else if (entry.settleReads == 0) {
        // The stored index fits only the array the list was built from, so the caller has to pass
        // the same fixture alerts.
        const QJsonObject alert = alerts.at(entry.item.value(QStringLiteral("_template")).toInt()).toObject();
        QString grade = entry.grade;
        // These grades hold no verdict, so repeating them would leave the re-check without a
        // result; it ends as vague instead. The entry's own grade is not touched, so another
        // re-check ends the same way.
        if (grade == QLatin1String("pending") || grade == QLatin1String("skipped") || grade == QLatin1String("failed"))
            grade = QStringLiteral("vague");
        entry.item.insert(QStringLiteral("check"), alertDemoCheck(alert, grade, QDateTime::currentDateTimeUtc()));
        // The new check has no reason when its template has none, so a general one is added, with
        // a suggestion made from the title.
        if (!alert.contains(QStringLiteral("why"))) {
            QJsonObject check = entry.item.value(QStringLiteral("check")).toObject();
            check.insert(QStringLiteral("why"), QStringLiteral("The alert names the session but not what happened in it."));
            check.insert(QStringLiteral("suggestion"), entry.item.value(QStringLiteral("title")).toString() + QStringLiteral(": see the session."));
            entry.item.insert(QStringLiteral("check"), check);
        }
        entry.settleReads = -1;
    }
    // The key is removed from a copy because the stored entry needs it for the next re-check.
    QJsonObject out = entry.item;
    out.remove(QStringLiteral("_template"));
    return out;
}

// Counts the whole list, whatever page or filter was asked for. Skipped checks fall in no group,
// so the sum can be less than the number of alerts.
QJsonObject alertDemoCounts(const AlertDemoState& state)
{
    int correct = 0, vague = 0, wrong = 0, pending = 0, failed = 0;
    for (const AlertDemoEntry& e : state.entries) {
        const QJsonObject check = e.item.value(QStringLiteral("check")).toObject();
        const QString s = check.value(QStringLiteral("state")).toString();
        const QString v = check.value(QStringLiteral("verdict")).toString();
        if (s == QLatin1String("done")) {
            // Each comparison adds 1 when true and 0 when false.
            correct += v == QLatin1String("correct");
            vague += v == QLatin1String("vague");
            wrong += v == QLatin1String("wrong");
        } else if (s == QLatin1String("failed")) {
            ++failed;
        } else if (s == QLatin1String("pending")) {
            ++pending;
        }
    }
    return {{QStringLiteral("correct"), correct}, {QStringLiteral("vague"), vague}, {QStringLiteral("wrong"), wrong},
            {QStringLiteral("pending"), pending}, {QStringLiteral("failed"), failed}};
}

SimResponse alertDemoList(AlertDemoState& state, const QJsonArray& alerts, const SimRequest& request)
{
    bool ok = false;
    const int limit = request.queryValue(QStringLiteral("limit")).toInt(&ok);
    // The limit is required: a missing one doesn't parse and is refused like 0 or 201.
    if (!ok || limit < 1 || limit > 200) return SimResponse::error(400, QStringLiteral("limit must be 1 to 200"));
    const QString verdict = request.queryValue(QStringLiteral("verdict"));
    if (!verdict.isEmpty() && verdict != QLatin1String("correct") && verdict != QLatin1String("vague") && verdict != QLatin1String("wrong"))
        return SimResponse::error(400, QStringLiteral("unknown verdict"));
    int offset = 0;
    const QString cursor = request.queryValue(QStringLiteral("cursor"));
    if (!cursor.isEmpty()) {
        if (!cursor.startsWith(QLatin1String("o/"))) return SimResponse::error(400, QStringLiteral("unknown cursor"));
        // A cursor is "o/" and a position among the matching alerts, not an alert id, so it
        // belongs with the verdict filter it was given for.
        offset = cursor.mid(2).toInt(&ok);
        if (!ok || offset < 0) return SimResponse::error(400, QStringLiteral("unknown cursor"));
    }
    QList<int> matching;
    for (int i = 0; i < state.entries.size(); ++i) {
        const QJsonObject check = state.entries.at(i).item.value(QStringLiteral("check")).toObject();
        // A verdict filter takes finished checks alone. An alert under re-check is pending and so
        // drops out, which means that filtered pages don't advance its countdown.
        if (verdict.isEmpty() || (check.value(QStringLiteral("state")) == QLatin1String("done") && check.value(QStringLiteral("verdict")) == verdict))
            matching.append(i);
    }
    QJsonArray items;
    // A position past the end gives an empty list, not an error.
    for (int k = offset; k < matching.size() && k < offset + limit; ++k) {
        items.append(alertDemoRead(state.entries[matching.at(k)], alerts));
        // The first unfiltered page gets an extra row without an id after its seventh alert, if
        // the limit reaches that far. It comes on top of the limit, so 50 alerts make 51 rows, and
        // cursors don't count it.
        if (offset == 0 && verdict.isEmpty() && k == 6) items.append(QJsonObject{{QStringLiteral("title"), QStringLiteral("An alert without an id")}});
    }
    // The counts are taken after the rows were read, so a re-check that was graded on this page is
    // already in them.
    QJsonObject page{{QStringLiteral("ok"), true}, {QStringLiteral("items"), items}, {QStringLiteral("counts"), alertDemoCounts(state)}};
    // With 120 matches and a limit of 50, the cursors are "o/50", then "o/100", then null, since
    // 150 is past the end.
    page.insert(QStringLiteral("nextCursor"), offset + limit < matching.size() ? QJsonValue(QStringLiteral("o/") + QString::number(offset + limit))
                                                                               : QJsonValue());
    return SimResponse::json(page);
}

// The whole body is checked before anything is stored, so a refused answer leaves earlier feedback
// as it was.
SimResponse alertDemoFeedback(AlertDemoEntry& entry, const SimRequest& request)
{
    const QJsonValue body = request.json();
    const QJsonObject answer = body.toObject();
    const QString verdict = answer.value(QStringLiteral("verdict")).toString();
    if (!body.isObject() || (verdict != QLatin1String("correct") && verdict != QLatin1String("vague") && verdict != QLatin1String("wrong")))
        return SimResponse::error(400, QStringLiteral("verdict must be correct, vague or wrong"));
    // The note may be left out, but an empty one is refused.
    if (answer.contains(QStringLiteral("note")) && (!answer.value(QStringLiteral("note")).isString() || answer.value(QStringLiteral("note")).toString().isEmpty()))
        return SimResponse::error(400, QStringLiteral("a note must be text"));
    for (auto it = answer.begin(); it != answer.end(); ++it)
        if (it.key() != QLatin1String("verdict") && it.key() != QLatin1String("note")) return SimResponse::error(400, QStringLiteral("unknown key ") + it.key());
    // Built anew each time, so feedback sent without a note also drops the note of an earlier one.
    QJsonObject vesk{{QStringLiteral("verdict"), verdict}, {QStringLiteral("at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    if (answer.contains(QStringLiteral("note"))) vesk.insert(QStringLiteral("note"), answer.value(QStringLiteral("note")));
    entry.item.insert(QStringLiteral("vesk"), vesk);
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
}

} // namespace

void installAlertChecksDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    // The handlers share ownership of the state, so it lives as long as one of them does.
    auto state = std::make_shared<AlertDemoState>(alertDemoBuild());
    const QJsonArray alerts = DemoFleet::fixture(QStringLiteral("alert-checks/alerts")).value(QStringLiteral("alerts")).toArray();
    const QString base = QStringLiteral("/api/home/notify/audit");
    server.route("GET", base, signedIn([state, alerts](const SimRequest& request) { return alertDemoList(*state, alerts, request); }));
    // Each alert gets its own three routes, with its position captured by value. The paths are
    // fixed here, so an alert added later would show up in pages but have no routes.
    for (int i = 0; i < state->entries.size(); ++i) {
        const QString path = base + QLatin1Char('/') + state->entries.at(i).item.value(QStringLiteral("id")).toString();
        server.route("GET", path, signedIn([state, alerts, i](const SimRequest&) {
                         return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("item"), alertDemoRead(state->entries[i], alerts)}});
                     }));
        server.route("POST", path + QStringLiteral("/recheck"), signedIn([state, i](const SimRequest& request) {
                         // An empty request body parses as undefined and is refused; the client
                         // has to send {}.
                         if (request.json() != QJsonValue(QJsonObject())) return SimResponse::error(400, QStringLiteral("the body must be {}"));
                         AlertDemoEntry& entry = state->entries[i];
                         QJsonObject check{{QStringLiteral("state"), QStringLiteral("pending")}, {QStringLiteral("model"), QStringLiteral("gpt-6-luna")},
                                           {QStringLiteral("effort"), QStringLiteral("high")}};
                         // Replaces the old check as a whole, so its verdict and score are gone
                         // from the counts while the new one is pending.
                         entry.item.insert(QStringLiteral("check"), check);
                         // Asking again during a re-check starts the countdown over.
                         entry.settleReads = 1;
                         return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
                     }));
        server.route("POST", path + QStringLiteral("/feedback"),
                     signedIn([state, i](const SimRequest& request) { return alertDemoFeedback(state->entries[i], request); }));
    }
}

} // namespace tolvane::homesim
