/*
 * Serves two demo features from memory: an account profile whose reads can wait for a change, and
 * an app catalogue whose apps can be filled. A profile read is answered at once or parked in a
 * list; a save or a scripted change updates the profile, raises its revision and then answers the
 * parked reads. The profile routes capture the state object by plain pointer, so it must outlive
 * them, while the catalogue state is kept alive by the server itself.
 */
#include "homesim/demo/AccountProfileDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/demo/AppShellDemo.h"

#include <QtCore/QJsonArray>

#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>

namespace tolvane::homesim {

// One parked read. The list of held reads owns it and it owns its timer, so dropping the entry
// also stops the timeout.
struct AccountProfileDemoState::Held {
    qint64 after = 0;
    std::optional<qint64> machinesAfter;
    HomeServer::Responder respond;
    std::unique_ptr<QTimer> timeout;
};

// Both revisions start at 1, so a waiting client that sends after=0 is answered at once and one
// that sends after=1 is parked.
AccountProfileDemoState::AccountProfileDemoState()
    : m_profile{{QStringLiteral("account"), QString::fromLatin1(kDemoAccount)},
                {QStringLiteral("displayName"), QStringLiteral("Demo Owner")},
                {QStringLiteral("helperMessages"), QStringLiteral("collapsed")},
                {QStringLiteral("revision"), 1}}
{
}

AccountProfileDemoState::~AccountProfileDemoState() = default;

qint64 AccountProfileDemoState::revision() const
{
    // A profile set without a whole-number revision reads as 0 here, and the next change then
    // makes it 1.
    return m_profile.value(QStringLiteral("revision")).toInteger();
}

int AccountProfileDemoState::heldCount() const
{
    return int(m_held.size());
}

SimResponse AccountProfileDemoState::answer(const QString& changed) const
{
    QJsonObject body{{QStringLiteral("ok"), true},
                     {QStringLiteral("profile"), m_profile},
                     {QStringLiteral("machineRevision"), m_machineRevision}};
    // A read that brings no news leaves the key out, which is how a client tells a timeout or a
    // plain read from a wake-up.
    if (!changed.isEmpty()) body.insert(QStringLiteral("changed"), changed);
    return SimResponse::json(body);
}

// Returns an empty string on success and leaves the revision to the caller. Keys outside the list
// are ignored, not refused.
QString AccountProfileDemoState::applyFields(const QJsonObject& fields)
{
    static const char* const keys[] = {"displayName", "appearance", "sendWhileWorking", "helperMessages", "avatarDataURL"};
    // All fields are checked before one is stored, so a refused patch changes nothing:
    // {"displayName": "A", "appearance": 5} returns "appearance must be text." and the old name
    // stays.
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        if (!fields.contains(name)) continue;
        const QJsonValue value = fields.value(name);
        if (!value.isNull() && !value.isString()) return QStringLiteral("%1 must be text.").arg(name);
    }
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        if (!fields.contains(name)) continue;
        const QJsonValue value = fields.value(name);
        if (value.isNull()) m_profile.remove(name);
        else m_profile.insert(name, value);
    }
    return {};
}

void AccountProfileDemoState::wakeHeld(const QString& changed)
{
    // The list is emptied before the first answer goes out, so a read that arrives in response is
    // parked in the new list and not answered by this loop. The old entries, with their timers,
    // are released when the function ends, so none can time out after its answer.
    const QList<std::shared_ptr<Held>> held = std::exchange(m_held, {});
    for (const std::shared_ptr<Held>& poll : held) poll->respond(answer(changed));
}

void AccountProfileDemoState::changeElsewhere(const QJsonObject& fields, bool machines)
{
    // The condition itself applies the fields; the revision rises only when there were some and
    // they were accepted.
    if (!fields.isEmpty() && applyFields(fields).isEmpty())
        m_profile.insert(QStringLiteral("revision"), revision() + 1);
    if (machines) ++m_machineRevision;
    // Parked reads are answered even when nothing changed, and a single label goes out: if both
    // the profile and the machines changed, it says "machines".
    wakeHeld(machines ? QStringLiteral("machines") : QStringLiteral("profile"));
}

void AccountProfileDemoState::hold(const SimRequest& request, HomeServer::Responder respond)
{
    // A scripted answer comes before the parameters are looked at and is cleared as it is taken,
    // so it serves one read. Reads that are already parked don't see it.
    if (!m_nextAnswer.isEmpty()) {
        const QString scripted = std::exchange(m_nextAnswer, {});
        if (scripted == QLatin1String("unauthorized")) return respond(SimResponse::error(401, QStringLiteral("Sign in first.")));
        // This goes out with status 200, so the client has to notice the false "ok" in the body.
        return respond(SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("profile"), m_profile}}));
    }
    bool afterOk = false;
    bool machinesOk = false;
    const bool waits = request.queryValue(QStringLiteral("wait")) == QLatin1String("1");
    const qint64 after = request.queryValue(QStringLiteral("after")).toLongLong(&afterOk);
    const QString machinesText = request.queryValue(QStringLiteral("machinesAfter"));
    const qint64 machinesAfter = machinesText.toLongLong(&machinesOk);
    // `after` must be a number only for a waiting read, while `machinesAfter` must be one whenever
    // it is given. An absent `machinesAfter` fails to parse too, which is why its text is tested
    // for being empty.
    if ((waits && !afterOk) || (!machinesText.isEmpty() && !machinesOk))
        return respond(SimResponse::error(400, QStringLiteral("after and machinesAfter must be whole numbers.")));
    // With the profile at revision 4 and the machines at 2, after=3 is answered at once and
    // after=4 waits, but after=4 with machinesAfter=1 is answered at once. Without wait=1 the
    // numbers don't matter.
    if (!waits || revision() > after || (machinesOk && m_machineRevision > machinesAfter)) return respond(answer({}));

    auto poll = std::make_shared<Held>();
    poll->after = after;
    if (machinesOk) poll->machinesAfter = machinesAfter;
    poll->respond = std::move(respond);
    poll->timeout = std::make_unique<QTimer>();
    poll->timeout->setSingleShot(true);
    // The timer belongs to the entry, so a shared pointer in its own callback would form a cycle
    // and keep the entry alive after it left the list.
    std::weak_ptr<Held> weak = poll;
    QObject::connect(poll->timeout.get(), &QTimer::timeout, [this, weak] {
        const std::shared_ptr<Held> p = weak.lock();
        if (!p) return;
        // The entry leaves the list before it answers, so a change set off by the answer cannot
        // answer it a second time. The local pointer keeps it alive until the call is over.
        m_held.removeAll(p);
        p->respond(answer({}));
    });
    // A hold of 0 ms still answers from the event loop and not from within this call, so the entry
    // is in the list by the time the timer fires.
    poll->timeout->start(m_holdMs);
    m_held.append(poll);
}

void AccountProfileDemoState::install(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard)
{
    // Only the sign-in check of `guard`: its answer when the request is refused.
    const HomeServer::Handler gate = guard([](const SimRequest&) { return SimResponse::empty(204); });
    server.heldRoute("GET", QStringLiteral("/api/home/account-profile"),
                     [this, gate](const SimRequest& request, HomeServer::Responder respond) {
                         // The guard wraps handlers that return their answer at once, which a
                         // parked read cannot do, so it is run on its own first. The inner handler
                         // gives 204, so another status is the guard's refusal and goes to the
                         // client unchanged.
                         if (const SimResponse checked = gate(request); checked.status != 204) return respond(checked);
                         hold(request, std::move(respond));
                     });
    server.route("PUT", QStringLiteral("/api/home/account-profile"), guard([this](const SimRequest& request) {
                     QJsonParseError error;
                     const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
                     if (error.error != QJsonParseError::NoError || !doc.isObject())
                         return SimResponse::error(400, QStringLiteral("The profile change is not a JSON object."));
                     const QJsonObject patch = doc.object();
                     if (patch.contains(QStringLiteral("revision")) || patch.contains(QStringLiteral("account")))
                         return SimResponse::error(400, QStringLiteral("A profile change carries no revision or account."));
                     // Patches refused above don't use up a scripted failure, but one with a field
                     // of the wrong type does, as the fields are checked later.
                     if (m_failingSaves > 0) {
                         --m_failingSaves;
                         return SimResponse::error(503, QStringLiteral("The profile store is not answering."));
                     }
                     if (const QString refused = applyFields(patch); !refused.isEmpty()) return SimResponse::error(400, refused);
                     // The revision has to rise before the parked reads wake, or they would carry
                     // the old number and the client would ask again from there. An accepted patch
                     // raises it even when it names no known field.
                     m_profile.insert(QStringLiteral("revision"), revision() + 1);
                     wakeHeld(QStringLiteral("profile"));
                     return answer(QStringLiteral("profile"));
                 }));
    server.route("POST", QStringLiteral("/api/homesim/account-profile/script"), [this](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        const QJsonValue fields = body.value(QStringLiteral("profile"));
        if (!fields.isUndefined() && !fields.isObject())
            return SimResponse::error(400, QStringLiteral("profile must be an object."));
        // This holds for reads parked from now on; timers already running keep their time.
        if (const QJsonValue hold = body.value(QStringLiteral("holdMs")); hold.isDouble()) setHoldMs(hold.toInt());
        const QString next = body.value(QStringLiteral("answer")).toString();
        if (!next.isEmpty() && next != QLatin1String("unauthorized") && next != QLatin1String("not-ok"))
            return SimResponse::error(400, QStringLiteral("answer must be \"unauthorized\" or \"not-ok\"."));
        // A script without an "answer" clears one that is still waiting.
        m_nextAnswer = next;
        // An empty "profile" object is enough to wake the parked reads with nothing changed.
        if (fields.isObject() || body.value(QStringLiteral("machines")).toBool())
            changeElsewhere(fields.toObject(), body.value(QStringLiteral("machines")).toBool());
        return answer(QStringLiteral("profile"));
    });
    server.route("POST", QStringLiteral("/api/homesim/account-profile/fail-saves"), guard([this](const SimRequest& request) {
                     const QJsonValue times = request.json().toObject().value(QStringLiteral("times"));
                     if (!times.isDouble()) return SimResponse::error(400, QStringLiteral("times must be a number."));
                     // The number replaces what was left of an earlier count, and a negative one
                     // counts as 0.
                     failSaves(times.toInt());
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("failingSaves"), m_failingSaves}});
                 }));
}

std::shared_ptr<XcodeCloudDemoState> installXcodeCloudDemo(
    HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& guard)
{
    auto state = std::make_shared<XcodeCloudDemoState>();
    state->status = DemoFleet::fixture(QStringLiteral("account/xcode-cloud-status"));
    XcodeCloudDemoState* const s = state.get();
    server.route("GET", QStringLiteral("/api/home/xcode-cloud/status"), guard([s](const SimRequest& request) {
                     // This read uses up one of the two itself, so it and the next one report a
                     // running refresh and the third does not. A larger scripted count is kept.
                     if (request.queryValue(QStringLiteral("refresh")) == QLatin1String("1")) s->checkingReads = std::max(s->checkingReads, 2);
                     // The refresh mark goes into a copy, so it doesn't stay in the stored
                     // catalogue.
                     QJsonObject body = s->status;
                     if (s->checkingReads > 0) {
                         --s->checkingReads;
                         body.insert(QStringLiteral("refresh"), QJsonObject{{QStringLiteral("running"), true}});
                     }
                     return SimResponse::json(body);
                 }));
    server.route("POST", QStringLiteral("/api/home/xcode-cloud/fill"), guard([s](const SimRequest& request) {
                     const QString bundleId = request.json().toObject().value(QStringLiteral("bundleId")).toString();
                     QJsonArray apps = s->status.value(QStringLiteral("apps")).toArray();
                     for (qsizetype i = 0; i < apps.size(); ++i) {
                         QJsonObject app = apps.at(i).toObject();
                         if (app.value(QStringLiteral("bundleId")).toString() != bundleId) continue;
                         QJsonObject steps = app.value(QStringLiteral("steps")).toObject();
                         // Ready means that the product step is done, both the container path and
                         // the scheme are present, whatever their values, and the catalogue as a
                         // whole may be written.
                         const bool ready = steps.value(QStringLiteral("product")).toObject().value(QStringLiteral("state")) == QLatin1String("done")
                                            && app.contains(QStringLiteral("containerFilePath")) && app.contains(QStringLiteral("scheme"))
                                            && s->status.value(QStringLiteral("canWrite")).toBool();
                         if (!ready) return SimResponse::error(409, QStringLiteral("This app is not ready for a workflow."));
                         for (const char* key : {"workflow", "buildNumber", "firstRun"})
                             steps.insert(QString::fromLatin1(key), QJsonObject{{QStringLiteral("state"), QStringLiteral("done")}});
                         app.insert(QStringLiteral("steps"), steps);
                         app.insert(QStringLiteral("latestRun"), QJsonObject{{QStringLiteral("number"), 3},
                                                                            {QStringLiteral("executionProgress"), QStringLiteral("RUNNING")}});
                         // The JSON values read above are copies, so the change is put back level
                         // by level: steps into the app, the app into the array and the array into
                         // the status. If one step were left out, the next status read would show
                         // the app unfilled.
                         apps.replace(i, app);
                         s->status.insert(QStringLiteral("apps"), apps);
                         // Counted before the ids are made, so the first fill gives W-1 and run-1.
                         // A filled app is still ready, so filling it again gives W-2.
                         ++s->fills;
                         return SimResponse::json(QJsonObject{{QStringLiteral("workflowId"), QStringLiteral("W-%1").arg(s->fills)},
                                                              {QStringLiteral("runId"), QStringLiteral("run-%1").arg(s->fills)},
                                                              {QStringLiteral("number"), 3},
                                                              {QStringLiteral("buildNumber"), 12}});
                     }
                     return SimResponse::error(404, QStringLiteral("No such app in the Xcode Cloud catalog."));
                 }));
    server.route("POST", QStringLiteral("/api/homesim/xcode-cloud/script"), [s](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        // Fields that are absent or of another type leave the current setting as it is.
        if (body.value(QStringLiteral("canWrite")).isBool()) s->status.insert(QStringLiteral("canWrite"), body.value(QStringLiteral("canWrite")));
        if (body.value(QStringLiteral("checkingReads")).isDouble()) s->checkingReads = body.value(QStringLiteral("checkingReads")).toInt();
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    });
    // The routes hold a plain pointer, so this connection keeps a share of the state until the
    // server is destroyed, even if the caller drops the returned one.
    QObject::connect(&server, &QObject::destroyed, [state] { Q_UNUSED(state); });
    return state;
}

} // namespace tolvane::homesim
