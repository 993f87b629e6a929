/*
 * Answers the notification settings, status, test and mute routes from one in-memory state that
 * starts as fixtures and changes with the requests. Each of these handlers first asks the state
 * for a scripted answer. Only when none is queued does it read or change the documents, so a
 * scripted failure leaves them as they were. The handlers share the state, so a change made
 * through one route shows in the next answer of another. The script route fills the queues, and
 * the other routes empty them one answer per call.
 */
#include "homesim/demo/NotifySettingsDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

#include <memory>

namespace tolvane::homesim {

namespace {

// The three documents are kept as raw JSON, so fixture fields this code never names still reach
// the client. Changes stay in memory, and another install call starts again from the fixtures.
struct NotifySettingsState {
    QJsonObject settings;
    QJsonObject status;
    QJsonObject mute;
    /// Route name -> scripted answers, taken first.
    QHash<QString, QStringList> script;

    // Takes the next queued answer of the route, or returns nullopt when the caller should answer
    // normally. The caller passes its own wrongTyped body because a wrongly typed answer has to
    // resemble that route's real one.
    std::optional<SimResponse> scripted(const QString& route, const QJsonValue& wrongTyped)
    {
        // This must be a reference: takeFirst() below has to shorten the stored queue, or one
        // scripted answer would repeat forever. A route without a script gets an empty queue here.
        QStringList& queue = script[route];
        if (queue.isEmpty()) return std::nullopt;
        const QString answer = queue.takeFirst();
        if (answer == QLatin1String("refused")) return SimResponse::json(DemoFleet::fixture(QStringLiteral("notify-settings/refused")));
        if (answer == QLatin1String("refused-bare"))
            return SimResponse::json(DemoFleet::fixture(QStringLiteral("notify-settings/refused-bare")));
        if (answer == QLatin1String("html500"))
            return SimResponse::html(DemoFleet::fixtureFile(QStringLiteral("notify-settings/server-error.html")), 500);
        // What remains is "wrong-type", since the script route accepts just four answers and the
        // other three are handled above.
        return SimResponse::json(wrongTyped);
    }
    QJsonObject settingsAnswer() const { return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("settings"), settings}}; }
    QJsonObject muteAnswer() const { return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("mute"), mute}}; }
};

// The outer shape is right but mainOnly is text, whereas applyPatch accepts only a boolean for it.
// A client that checks nothing but "ok" would therefore take it for a good answer.
const QJsonObject kWrongSettings{{QStringLiteral("ok"), true}, {QStringLiteral("settings"), QJsonObject{{QStringLiteral("mainOnly"), QStringLiteral("yes")}}}};

// Merges a partial settings document into the stored one and answers the whole result. Keys
// outside the two lists below, "mutes" among them, are refused; mutes change through unmute()
// instead.
SimResponse applyPatch(NotifySettingsState& state, const SimRequest& request)
{
    const QJsonValue body = request.json();
    if (!body.isObject()) return SimResponse::error(400, QStringLiteral("a patch object is required"));
    const QJsonObject patch = body.toObject();
    static const QStringList objects{QStringLiteral("events"), QStringLiteral("quietHours"), QStringLiteral("channels"),
                                     QStringLiteral("arrivals"), QStringLiteral("restoreNotice"), QStringLiteral("auditCheck")};
    static const QStringList flags{QStringLiteral("mainOnly"), QStringLiteral("pushMainOnly")};
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        if (objects.contains(it.key())) {
            if (!it.value().isObject()) return SimResponse::error(400, it.key() + QStringLiteral(" must be an object"));
            // The merge starts from the stored object so that keys the patch leaves out survive:
            // {"x": 1, "y": 2} patched with {"x": 3} becomes {"x": 3, "y": 2}. A value that is
            // itself an object is replaced whole. If the stored key is missing, the merge starts
            // from an empty object.
            QJsonObject merged = state.settings.value(it.key()).toObject();
            const QJsonObject part = it.value().toObject();
            for (auto p = part.begin(); p != part.end(); ++p) {
                // Null does not serve as a way to delete a key; a patch can only set values.
                if (p.value().isNull()) return SimResponse::error(400, QStringLiteral("null is not a value"));
                merged.insert(p.key(), p.value());
            }
            state.settings.insert(it.key(), merged);
        } else if (flags.contains(it.key())) {
            if (!it.value().isBool()) return SimResponse::error(400, it.key() + QStringLiteral(" must be a boolean"));
            state.settings.insert(it.key(), it.value());
        } else {
            return SimResponse::error(400, QStringLiteral("unknown key ") + it.key());
        }
    }
    return SimResponse::json(state.settingsAnswer());
}

// Removes the mutes of one session by rebuilding the list without them. Duplicates go together,
// and a session that has no mute still gets the normal answer.
SimResponse unmute(NotifySettingsState& state, const SimRequest& request)
{
    const QJsonObject session = request.json().toObject().value(QStringLiteral("session")).toObject();
    for (const char* key : {"machine", "cli", "id"})
        if (!session.value(QString::fromLatin1(key)).isString())
            return SimResponse::error(400, QStringLiteral("session.") + QString::fromLatin1(key) + QStringLiteral(" is required"));
    // The loop above proved that the three keys exist, so a size of exactly three means there are
    // no others. The outer size check likewise leaves room for "session" alone.
    if (request.json().toObject().size() != 1 || session.size() != 3) return SimResponse::error(400, QStringLiteral("only the session's keys"));
    QJsonArray kept;
    for (const QJsonValue& mute : state.settings.value(QStringLiteral("mutes")).toArray()) {
        const QJsonObject m = mute.toObject();
        const bool same = m.value(QStringLiteral("machine")) == session.value(QStringLiteral("machine"))
                          && m.value(QStringLiteral("cli")) == session.value(QStringLiteral("cli"))
                          && m.value(QStringLiteral("id")) == session.value(QStringLiteral("id"));
        if (!same) kept.append(mute);
    }
    state.settings.insert(QStringLiteral("mutes"), kept);
    return SimResponse::json(state.settingsAnswer());
}

// Formats the end of a mute as a New York wall-clock time. 18:30 UTC gives "Muted until 1:30 PM
// ET" in January and 2:30 PM in July, because the zone applies daylight saving time. The date is
// not part of the label.
QString etLabel(const QDateTime& until)
{
    const QDateTime eastern = until.toTimeZone(QTimeZone(QByteArrayLiteral("America/New_York")));
    // The C locale keeps AM and PM in English whatever the computer's language is.
    return QStringLiteral("Muted until ") + QLocale::c().toString(eastern, QStringLiteral("h:mm AP")) + QStringLiteral(" ET");
}

// Replaces the whole mute document according to "duration". The timed choices set an end and share
// the code at the bottom; "until_unmute" and "off" have no end and return early.
SimResponse changeMute(NotifySettingsState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    if (body.value(QStringLiteral("setBy")).toString() != QLatin1String("mac")) return SimResponse::error(400, QStringLiteral("setBy must be mac"));
    const QString duration = body.value(QStringLiteral("duration")).toString();
    static const QHash<QString, int> hours{{QStringLiteral("1h"), 1}, {QStringLiteral("4h"), 4}, {QStringLiteral("8h"), 8}};
    const bool custom = duration == QLatin1String("custom");
    // Refuses both mismatches at once: "custom" without an end, and an end beside any other
    // duration. It runs before the duration itself is checked, so an unknown duration sent with
    // "until" gets this message.
    if (custom != body.contains(QStringLiteral("until"))) return SimResponse::error(400, QStringLiteral("until goes with custom only"));
    QDateTime end;
    if (hours.contains(duration)) {
        // "4h" gives 4 * 3600 = 14400 seconds from now.
        end = QDateTime::currentDateTimeUtc().addSecs(qint64(hours.value(duration)) * 3600);
    } else if (custom) {
        // A time with "Z" or an offset is read as such; one without either is taken as this
        // computer's local time. The conversion to UTC below evens this out.
        end = QDateTime::fromString(body.value(QStringLiteral("until")).toString(), Qt::ISODate);
        if (!end.isValid()) return SimResponse::error(400, QStringLiteral("until must be an ISO-8601 time"));
    } else if (duration == QLatin1String("until_unmute")) {
        // A new object rather than an edit of the old one, so that no mutedUntil from an earlier
        // timed mute is left behind.
        state.mute = QJsonObject{{QStringLiteral("muted"), true}, {QStringLiteral("indefinite"), true}, {QStringLiteral("label"), QStringLiteral("Muted until you unmute")}};
        return SimResponse::json(state.muteAnswer());
    } else if (duration == QLatin1String("off")) {
        state.mute = QJsonObject{{QStringLiteral("muted"), false}, {QStringLiteral("label"), QStringLiteral("Not muted")}};
        return SimResponse::json(state.muteAnswer());
    } else {
        return SimResponse::error(400, QStringLiteral("unknown duration"));
    }
    state.mute = QJsonObject{{QStringLiteral("muted"), true},
                             {QStringLiteral("indefinite"), false},
                             {QStringLiteral("mutedUntil"), end.toUTC().toString(Qt::ISODateWithMs)},
                             {QStringLiteral("label"), etLabel(end)}};
    return SimResponse::json(state.muteAnswer());
}

// Puts a test message at the front of the recent decisions, which are kept newest first. It must
// write the array back, because toArray() returns a copy.
void recordTest(NotifySettingsState& state)
{
    QJsonArray recent = state.status.value(QStringLiteral("recent")).toArray();
    recent.prepend(QJsonObject{{QStringLiteral("at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                               {QStringLiteral("title"), QStringLiteral("Test message")},
                               {QStringLiteral("kind"), QStringLiteral("test")},
                               {QStringLiteral("send"), true},
                               {QStringLiteral("reason"), QStringLiteral("send")},
                               {QStringLiteral("delivered"), QJsonArray{QStringLiteral("telegram")}},
                               {QStringLiteral("failures"), QJsonObject{{QStringLiteral("push"), QStringLiteral("no devices answered")}}}});
    state.status.insert(QStringLiteral("recent"), recent);
}

} // namespace

void installNotifySettingsDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    // Each handler captures this pointer by value, so the state outlives this function and lasts
    // as long as a handler holds it.
    auto state = std::make_shared<NotifySettingsState>();
    state->settings = DemoFleet::fixture(QStringLiteral("notify-settings/settings"));
    state->status = DemoFleet::fixture(QStringLiteral("notify-settings/status"));
    state->mute = DemoFleet::fixture(QStringLiteral("notify-settings/mute"));
    const QString settingsPath = QStringLiteral("/api/home/notify/settings");
    const QString mutePath = QStringLiteral("/api/home/dozozaziviz/mute");

    server.route("GET", settingsPath, signedIn([state](const SimRequest&) {
                     if (auto s = state->scripted(QStringLiteral("settings-get"), kWrongSettings)) return *s;
                     return SimResponse::json(state->settingsAnswer());
                 }));
    server.route("PUT", settingsPath, signedIn([state](const SimRequest& request) {
                     if (auto s = state->scripted(QStringLiteral("settings-put"), kWrongSettings)) return *s;
                     return applyPatch(*state, request);
                 }));
    server.route("GET", QStringLiteral("/api/home/notify/status"), signedIn([state](const SimRequest&) {
                     // "recent" is still a list here, but its element is a number where
                     // recordTest() stores objects.
                     const QJsonObject wrong{{QStringLiteral("ok"), true}, {QStringLiteral("recent"), QJsonArray{1}}};
                     if (auto s = state->scripted(QStringLiteral("status"), wrong)) return *s;
                     return SimResponse::json(state->status);
                 }));
    server.route("POST", QStringLiteral("/api/home/notify/test"), signedIn([state](const SimRequest&) {
                     if (auto s = state->scripted(QStringLiteral("test"), QJsonObject{{QStringLiteral("ok"), QStringLiteral("yes")}})) return *s;
                     // Recorded only after the script check, so a scripted refusal adds no entry
                     // to the status.
                     recordTest(*state);
                     return SimResponse::json(DemoFleet::fixture(QStringLiteral("notify-settings/test")));
                 }));
    server.route("POST", QStringLiteral("/api/home/notify/unmute"), signedIn([state](const SimRequest& request) {
                     if (auto s = state->scripted(QStringLiteral("unmute"), kWrongSettings)) return *s;
                     return unmute(*state, request);
                 }));
    // Both mute routes capture a copy, since this local is gone by the time a request arrives.
    const QJsonObject wrongMute{{QStringLiteral("ok"), true},
                                {QStringLiteral("mute"), QJsonObject{{QStringLiteral("muted"), QStringLiteral("no")}, {QStringLiteral("label"), QStringLiteral("?")}}}};
    server.route("GET", mutePath, signedIn([state, wrongMute](const SimRequest&) {
                     if (auto s = state->scripted(QStringLiteral("mute-get"), wrongMute)) return *s;
                     return SimResponse::json(state->muteAnswer());
                 }));
    server.route("PUT", mutePath, signedIn([state, wrongMute](const SimRequest& request) {
                     if (auto s = state->scripted(QStringLiteral("mute-put"), wrongMute)) return *s;
                     return changeMute(*state, request);
                 }));
    server.route("POST", QStringLiteral("/api/homesim/notify-settings/script"), signedIn([state](const SimRequest& request) {
                     const QJsonObject body = request.json().toObject();
                     static const QStringList routes{QStringLiteral("settings-get"), QStringLiteral("settings-put"), QStringLiteral("status"),
                                                     QStringLiteral("test"), QStringLiteral("unmute"), QStringLiteral("mute-get"),
                                                     QStringLiteral("mute-put")};
                     static const QStringList answers{QStringLiteral("refused"), QStringLiteral("refused-bare"), QStringLiteral("html500"),
                                                      QStringLiteral("wrong-type")};
                     const QString route = body.value(QStringLiteral("route")).toString();
                     const QString answer = body.value(QStringLiteral("answer")).toString();
                     // Checking the names here matters because scripted() treats an unfamiliar
                     // answer as "wrong-type", and a mistyped route would fill a queue that no
                     // handler reads.
                     if (!routes.contains(route) || !answers.contains(answer)) return SimResponse::error(400, QStringLiteral("unknown route or answer"));
                     // A missing or non-numeric count means one; zero or a negative count queues
                     // nothing and still answers ok.
                     const int times = body.value(QStringLiteral("times")).toInt(1);
                     // Appending keeps earlier scripts first: "refused" twice and then "html500"
                     // once gives two refusals, one server error, and normal answers after that.
                     // GET and PUT of the same path have separate queues.
                     for (int i = 0; i < times; ++i) state->script[route].append(answer);
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
                 }));
}

} // namespace tolvane::homesim
