/*
 * Serves each session's model catalogue, switches model or effort through short jobs, keeps
 * favourites per CLI and lists hosted models. installSessionModelsDemo() loads the fixtures into
 * one ModelsDemoState that its handlers share. A session's catalogue is made by
 * modelsDemoCatalog() on first use, and that step may also add a job that is already running. An
 * apply request stores a job, and each status read moves it one state on. The catalogue changes
 * only when the job reaches confirmed, so a client normally has to poll before a switch takes
 * effect.
 */
#include "homesim/demo/SessionModelsDemo.h"

#include "homesim/DemoFleet.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QUuid>

#include <memory>

namespace tolvane::homesim {

namespace {

/// One switch job: the states it answers, one step per status read.
struct ModelsDemoJob {
    QString model;   // empty for an effort change
    QString effort;  // empty for a model change
    QStringList states;
    // Counts the status reads made while the job is unfinished. It may run past the end of states,
    // since state() clamps it.
    qsizetype step = 0;
    QString switchId;
    // The current model as it stood before the job, so an answer can still name it after the
    // switch.
    QJsonObject previous;
    // Sent only when the job's state is failed.
    QString error;

    // The last state repeats once the steps run out: with switching and confirmed, step 0 gives
    // switching and step 1 or more gives confirmed. An empty list makes the index -1, for which
    // value() returns an empty string.
    QString state() const { return states.value(qMin(step, states.size() - 1)); }
};

// The JSON members are loaded once from fixtures and then only read. The three hashes hold what
// requests change.
struct ModelsDemoState {
    QJsonObject templates;                  // cli -> catalogue template
    QJsonObject sessionChanges;             // "machine|cli|id" -> changes
    QJsonObject jobScripts;                 // model -> states
    QJsonObject failures;                   // model -> error text
    QJsonObject modelEffort;                // model -> levels
    QJsonObject hosted;                     // "source|cli" -> catalogue
    QJsonObject junie;
    // modelsDemoCatalog() hands out pointers into this hash, so no entry may be added to it while
    // one is in use.
    QHash<QString, QJsonObject> catalogs;   // session key -> live catalogue
    QHash<QString, QStringList> favorites;  // cli -> ids
    QHash<QString, ModelsDemoJob> jobs;     // session key -> running or last job
};

// Must give the same text as the keys of "sessions" in the fixture, because sessionChanges is
// looked up with it.
QString modelsDemoKey(const QString& machine, const QString& cli, const QString& id)
{
    return machine + QLatin1Char('|') + cli + QLatin1Char('|') + id;
}

// Bad input takes the default 400; modelsDemoApply() and modelsDemoHosted() pass 404 for a CLI or
// source they do not know.
SimResponse modelsDemoRefusal(const QString& message, int status = 400)
{
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}}, status);
}

// Searches the groups in order and returns the first model with this id. An empty object means
// that no group lists it, which modelsDemoApply() uses to refuse an unknown model.
QJsonObject modelsDemoOption(const QJsonObject& catalog, const QString& id)
{
    for (const QJsonValue& g : catalog.value(QStringLiteral("groups")).toArray())
        for (const QJsonValue& m : g.toObject().value(QStringLiteral("models")).toArray())
            if (m.toObject().value(QStringLiteral("id")).toString() == id) return m.toObject();
    return {};
}

// A model that the catalogue does not list still gets a reference, with its id as the label.
QJsonObject modelsDemoRef(const QJsonObject& catalog, const QString& id)
{
    const QJsonObject option = modelsDemoOption(catalog, id);
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("label"), option.value(QStringLiteral("label")).toString(id)}};
}

/// The session's catalogue, made from its CLI's template the first time.
QJsonObject* modelsDemoCatalog(ModelsDemoState& state, const QString& machine, const QString& cli, const QString& id)
{
    const QString key = modelsDemoKey(machine, cli, id);
    // Later calls return the stored catalogue, with the switches made so far, and not a fresh
    // template.
    if (auto it = state.catalogs.find(key); it != state.catalogs.end()) return &*it;
    // Checked before anything is stored, so a CLI without a template leaves no entry. Callers must
    // handle the nullptr.
    if (!state.templates.contains(cli)) return nullptr;
    const QJsonObject tmpl = state.templates.value(cli).toObject();
    QJsonObject catalog = tmpl;
    catalog.insert(QStringLiteral("ok"), true);
    catalog.insert(QStringLiteral("switchable"), true);
    // The template names its current model by id alone, while answers carry an object with id and
    // label, so it is expanded here.
    catalog.insert(QStringLiteral("current"), modelsDemoRef(tmpl, tmpl.value(QStringLiteral("current")).toString()));
    // Favourites belong to the CLI and not to one session. They are kept in state.favorites, and
    // modelsDemoCatalogAnswer() puts them back.
    catalog.remove(QStringLiteral("favorites"));
    // Laid over the template last, so a session can override fields set above, such as switchable
    // or current. "switch" and "working" stay out of the catalogue: the first makes a job below,
    // the second is read by modelsDemoApply().
    const QJsonObject changes = state.sessionChanges.value(key).toObject();
    for (auto c = changes.constBegin(); c != changes.constEnd(); ++c)
        if (c.key() != QLatin1String("switch") && c.key() != QLatin1String("working")) catalog.insert(c.key(), c.value());
    // Seeded once per CLI; without this test, opening another session would undo the favourites
    // changed since.
    if (!state.favorites.contains(cli)) {
        QStringList favorites;
        for (const QJsonValue& f : tmpl.value(QStringLiteral("favorites")).toArray()) favorites.append(f.toString());
        state.favorites.insert(cli, favorites);
    }
    // A job the demo starts with (a switch still running when the app opens).
    if (const QJsonObject running = changes.value(QStringLiteral("switch")).toObject(); !running.isEmpty()) {
        ModelsDemoJob job;
        job.model = running.value(QStringLiteral("model")).toString();
        for (const QJsonValue& s : running.value(QStringLiteral("states")).toArray()) job.states.append(s.toString());
        job.switchId = QStringLiteral("sw-demo-") + id;
        // Read after the session's changes are in, so it names this session's model and not the
        // template's.
        job.previous = catalog.value(QStringLiteral("current")).toObject();
        state.jobs.insert(key, job);
    }
    return &*state.catalogs.insert(key, catalog);
}

// A settled job no longer advances and is left out of the catalogue answer.
bool modelsDemoSettled(const QString& s)
{
    return s == QLatin1String("confirmed") || s == QLatin1String("failed");
}

/// Applies a job that has just settled as confirmed to the catalogue.
void modelsDemoSettle(QJsonObject& catalog, const ModelsDemoJob& job)
{
    // Callers do not test the outcome first, so failed and unfinished jobs arrive here too and
    // leave the catalogue as it is.
    if (job.state() != QLatin1String("confirmed")) return;
    if (!job.model.isEmpty()) {
        catalog.insert(QStringLiteral("current"), modelsDemoRef(catalog, job.model));
        // The new model goes to the front, its older entry is skipped and the list is held to ten.
        // With a, b, c stored, a switch to b gives b, a, c.
        QJsonArray recent{job.model};
        for (const QJsonValue& r : catalog.value(QStringLiteral("recent")).toArray())
            if (r.toString() != job.model && recent.size() < 10) recent.append(r);
        catalog.insert(QStringLiteral("recent"), recent);
    } else {
        catalog.insert(QStringLiteral("effort"), job.effort);
    }
}

// Used for apply, for status and inside the catalogue answer. "current" comes from the catalogue
// and not from the job, so callers settle the job first to have a confirmed model show up here.
QJsonObject modelsDemoJobAnswer(const QJsonObject& catalog, const ModelsDemoJob& job)
{
    QJsonObject answer{{QStringLiteral("ok"), true},
                       {QStringLiteral("mode"), catalog.value(QStringLiteral("mode")).toString(QStringLiteral("direct"))},
                       {QStringLiteral("switchId"), job.switchId},
                       {QStringLiteral("state"), job.state()},
                       {QStringLiteral("current"), catalog.value(QStringLiteral("current"))}};
    if (!job.model.isEmpty()) {
        answer.insert(QStringLiteral("model"), job.model);
        answer.insert(QStringLiteral("previous"), job.previous);
    } else {
        answer.insert(QStringLiteral("effort"), job.effort);
        // A session whose effort was not set has no text here, so the default level is reported as
        // the current one.
        const QJsonValue effort = catalog.value(QStringLiteral("effort"));
        answer.insert(QStringLiteral("currentEffort"),
                      effort.isString() ? effort : catalog.value(QStringLiteral("effortDefault")));
    }
    if (job.state() == QLatin1String("failed")) answer.insert(QStringLiteral("error"), job.error);
    return answer;
}

// Works on a copy, because favorites and switch are added per answer and must not stay in the
// stored catalogue. Reading the catalogue does not advance a job.
QJsonObject modelsDemoCatalogAnswer(ModelsDemoState& state, const QString& key, const QJsonObject& catalog, const QString& cli)
{
    QJsonObject answer = catalog;
    QJsonArray favorites;
    for (const QString& f : state.favorites.value(cli)) favorites.append(f);
    answer.insert(QStringLiteral("favorites"), favorites);
    // A finished job stays in state.jobs for status reads but is not shown as a running switch.
    if (const auto job = state.jobs.constFind(key); job != state.jobs.constEnd() && !modelsDemoSettled(job->state()))
        answer.insert(QStringLiteral("switch"), modelsDemoJobAnswer(catalog, *job));
    return answer;
}

// Refusals come before the new job is stored, so an earlier job of the session survives a bad
// request. The answer shows the new job in its first state.
SimResponse modelsDemoApply(ModelsDemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    const QString machine = body.value(QStringLiteral("machine")).toString();
    const QString cli = body.value(QStringLiteral("cli")).toString();
    const QString id = body.value(QStringLiteral("id")).toString();
    if (machine.isEmpty() || cli.isEmpty() || id.isEmpty()) return modelsDemoRefusal(QStringLiteral("machine, cli and id are required"));
    QJsonObject* catalog = modelsDemoCatalog(state, machine, cli, id);
    if (!catalog) return modelsDemoRefusal(QStringLiteral("No model catalogue for ") + cli, 404);
    const QString key = modelsDemoKey(machine, cli, id);
    const QJsonObject changes = state.sessionChanges.value(key).toObject();
    // The flag comes from the session's fixture entry, which no route changes, so such a session
    // refuses each switch. The code lets a client tell this from other refusals.
    if (changes.value(QStringLiteral("working")).toBool())
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                             {QStringLiteral("code"), QStringLiteral("session_working")},
                                             {QStringLiteral("error"), QStringLiteral("The session is in the middle of a turn.")}});
    if (!catalog->value(QStringLiteral("switchable")).toBool())
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                             {QStringLiteral("error"), catalog->value(QStringLiteral("reason")).toString()}});
    ModelsDemoJob job;
    // Id128 gives 32 hex digits without dashes, of which the first ten make a short id.
    job.switchId = QStringLiteral("sw-") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    // Read before modelsDemoSettle() runs, which may replace current with the new model.
    job.previous = catalog->value(QStringLiteral("current")).toObject();
    // A text model wins when both fields are sent; effort is then not looked at.
    if (const QJsonValue model = body.value(QStringLiteral("model")); model.isString()) {
        job.model = model.toString();
        if (modelsDemoOption(*catalog, job.model).isEmpty())
            return modelsDemoRefusal(QStringLiteral("Unknown model ") + job.model);
        // The script and the error text are both looked up by model id. A model without a script
        // leaves states empty for the default below.
        const QJsonArray script = state.jobScripts.value(job.model).toArray();
        for (const QJsonValue& s : script) job.states.append(s.toString());
        job.error = state.failures.value(job.model).toString();
    } else if (const QJsonValue effort = body.value(QStringLiteral("effort")); effort.isString()) {
        job.effort = effort.toString();
        // Checked against the session's own catalogue, whose levels can differ from the
        // template's.
        if (!catalog->value(QStringLiteral("effortOptions")).toArray().contains(effort))
            return modelsDemoRefusal(QStringLiteral("This session does not offer the effort level ") + job.effort);
    } else {
        return modelsDemoRefusal(QStringLiteral("model or effort is required"));
    }
    // Applies to models without a script and to effort changes: this request answers switching and
    // the first status read answers confirmed.
    if (job.states.isEmpty()) job.states = {QStringLiteral("switching"), QStringLiteral("confirmed")};
    // Has an effect only when a script begins with confirmed. Status reads skip settled jobs, so
    // such a job would not be applied anywhere else.
    modelsDemoSettle(*catalog, job);
    // Replaces an earlier job of the session, finished or not. The catalog pointer stays valid
    // because this insert goes into another hash.
    state.jobs.insert(key, job);
    return SimResponse::json(modelsDemoJobAnswer(*catalog, job));
}

// A GET that changes state: each read moves an unfinished job one step on, so the polling client
// sets the pace.
SimResponse modelsDemoStatus(ModelsDemoState& state, const SimRequest& request)
{
    const QString machine = request.queryValue(QStringLiteral("machine"));
    const QString cli = request.queryValue(QStringLiteral("cli"));
    const QString id = request.queryValue(QStringLiteral("id"));
    const QString key = modelsDemoKey(machine, cli, id);
    QJsonObject* catalog = modelsDemoCatalog(state, machine, cli, id);
    // Looked up after modelsDemoCatalog(), since making the catalogue may insert a job that an
    // earlier lookup would miss.
    const auto job = state.jobs.find(key);
    // An unknown CLI and a session without a job get the same answer, so polling either is not an
    // error.
    if (!catalog || job == state.jobs.end())
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("state"), QStringLiteral("none")}});
    // The step moves before the job is settled, so the answer shows the new state and, once
    // confirmed, the new model. A settled job keeps its step, and later reads repeat its result.
    if (!modelsDemoSettled(job->state())) {
        ++job->step;
        modelsDemoSettle(*catalog, *job);
    }
    return SimResponse::json(modelsDemoJobAnswer(*catalog, *job));
}

SimResponse modelsDemoFavorite(ModelsDemoState& state, const SimRequest& request)
{
    const QJsonObject body = request.json().toObject();
    const QString cli = body.value(QStringLiteral("cli")).toString();
    const QJsonValue model = body.value(QStringLiteral("model"));
    const QJsonValue favorite = body.value(QStringLiteral("favorite"));
    if (cli.isEmpty() || !model.isString() || !favorite.isBool())
        return modelsDemoRefusal(QStringLiteral("cli, model and favorite are required"));
    if (!state.templates.contains(cli)) return modelsDemoRefusal(QStringLiteral("No favourites for ") + cli);
    // Favourites may be changed before a catalogue of this CLI was opened. Without loading the
    // template's list here, the change would start from an empty list.
    if (!state.favorites.contains(cli)) {
        QStringList favorites;
        for (const QJsonValue& f : state.templates.value(cli).toObject().value(QStringLiteral("favorites")).toArray())
            favorites.append(f.toString());
        state.favorites.insert(cli, favorites);
    }
    QStringList& favorites = state.favorites[cli];
    // Removing first prevents duplicates and moves a model marked again to the front: with a, b
    // stored, marking b gives b, a, and unmarking a then leaves b.
    favorites.removeAll(model.toString());
    if (favorite.toBool()) favorites.prepend(model.toString());
    QJsonArray list;
    for (const QString& f : favorites) list.append(f);
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("favorites"), list}});
}

// Works from the CLI's template and needs no session. An unknown CLI gets an empty list and not a
// refusal.
SimResponse modelsDemoEffortOptions(const ModelsDemoState& state, const SimRequest& request)
{
    const QString cli = request.queryValue(QStringLiteral("cli"));
    const QString model = request.queryValue(QStringLiteral("model"));
    const QJsonObject tmpl = state.templates.value(cli).toObject();
    QJsonObject answer{{QStringLiteral("ok"), true}};
    QJsonArray options = tmpl.value(QStringLiteral("effortOptions")).toArray();
    // A model's own levels replace the CLI's list entirely. If they are empty, no default is sent
    // either.
    if (!model.isEmpty() && state.modelEffort.contains(model)) options = state.modelEffort.value(model).toArray();
    answer.insert(QStringLiteral("effortOptions"), options);
    if (tmpl.contains(QStringLiteral("effortDefault")) && !options.isEmpty())
        answer.insert(QStringLiteral("effortDefault"), tmpl.value(QStringLiteral("effortDefault")));
    return SimResponse::json(answer);
}

SimResponse modelsDemoHosted(const ModelsDemoState& state, const QString& source, const SimRequest& request)
{
    // This source has one catalogue for all CLIs, so the cli parameter is not read.
    if (source == QLatin1String("junie")) return SimResponse::json(state.junie);
    const QString cli = request.queryValue(QStringLiteral("cli"));
    const QString key = source + QLatin1Char('|') + cli;
    if (state.hosted.contains(key)) return SimResponse::json(state.hosted.value(key));
    // For these two sources a CLI without an entry simply has no models; another source falls
    // through to the 404.
    if (source == QLatin1String("cli") || source == QLatin1String("hosted"))
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("models"), QJsonArray{}}});
    return modelsDemoRefusal(QStringLiteral("Unknown model source ") + source, 404);
}

} // namespace

// Builds the list from the index alone, so the same count gives the same list. A count of zero or
// less gives an empty one.
QJsonObject demoHostedCatalog(int count)
{
    static const char* const vendors[] = {"Anthropic", "OpenAI", "Google", "Mistral", "Qwen", "DeepSeek", "Meta", "Cohere"};
    static const char* const families[] = {"Sonnet", "Opus", "Haiku", "Turbo", "Coder", "Flash", "Large", "Chat", "Instruct", "Mini"};
    QJsonArray models;
    for (int i = 0; i < count; ++i) {
        // The divisors 8, 10 and 80 follow from the array lengths: vendor changes fastest, then
        // family, then the major version, which keeps the ids distinct. For i = 93 they pick
        // vendors[5], families[1] and version 2.3. A name added to either array means changing
        // them too.
        const QString vendor = QString::fromLatin1(vendors[i % 8]);
        const QString family = QString::fromLatin1(families[(i / 8) % 10]);
        const QString version = QStringLiteral("%1.%2").arg(1 + i / 80).arg(i % 10);
        QJsonObject m{{QStringLiteral("id"), vendor.toLower() + QLatin1Char('/') + family.toLower() + QLatin1Char('-') + version},
                      {QStringLiteral("name"), vendor + QStringLiteral(": ") + family + QLatin1Char(' ') + version},
                      {QStringLiteral("context_length"), 32768 * (1 + i % 8)},
                      {QStringLiteral("pricing"), QJsonObject{{QStringLiteral("prompt"), QStringLiteral("0.000%1").arg(1 + i % 9)},
                                                               {QStringLiteral("completion"), QStringLiteral("0.00%1").arg(1 + i % 5)}}},
                      {QStringLiteral("supported_parameters"), QJsonArray{QStringLiteral("tools"), QStringLiteral("reasoning")}},
                      {QStringLiteral("group"), vendor}};
        // Marks indexes 0, 7, 14 and so on; the other entries lack the field and do not hold
        // false.
        if (i % 7 == 0) m.insert(QStringLiteral("subscription"), true);
        models.append(m);
    }
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("models"), models}};
}

void installSessionModelsDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn)
{
    // Owned jointly by the handlers that capture it, so it outlives this function.
    auto state = std::make_shared<ModelsDemoState>();
    const QJsonObject catalogs = DemoFleet::fixture(QStringLiteral("session-models/catalogs"));
    state->templates = catalogs.value(QStringLiteral("clis")).toObject();
    state->sessionChanges = catalogs.value(QStringLiteral("sessions")).toObject();
    state->jobScripts = catalogs.value(QStringLiteral("jobs")).toObject();
    state->failures = catalogs.value(QStringLiteral("failures")).toObject();
    state->modelEffort = catalogs.value(QStringLiteral("modelEffort")).toObject();
    const QJsonObject hosted = DemoFleet::fixture(QStringLiteral("session-models/hosted"));
    state->hosted = hosted.value(QStringLiteral("catalogs")).toObject();
    state->junie = hosted.value(QStringLiteral("junie")).toObject();

    server.route("GET", QStringLiteral("/api/home/session-models"), signedIn([state](const SimRequest& request) {
        const QString machine = request.queryValue(QStringLiteral("machine"));
        const QString cli = request.queryValue(QStringLiteral("cli"));
        const QString id = request.queryValue(QStringLiteral("id"));
        if (machine.isEmpty() || cli.isEmpty() || id.isEmpty())
            return modelsDemoRefusal(QStringLiteral("machine, cli and id are required"));
        // Reading the catalogue creates it on first use, so this request can also bring in the job
        // the fixture gives the session.
        const QJsonObject* catalog = modelsDemoCatalog(*state, machine, cli, id);
        // A CLI without models is a normal answer here, while modelsDemoApply() refuses it with
        // 404.
        if (!catalog)
            return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("switchable"), false},
                                                 {QStringLiteral("reason"), QStringLiteral("This CLI reports no models.")}});
        return SimResponse::json(modelsDemoCatalogAnswer(*state, modelsDemoKey(machine, cli, id), *catalog, cli));
    }));
    server.route("GET", QStringLiteral("/api/home/session-models/status"),
                 signedIn([state](const SimRequest& request) { return modelsDemoStatus(*state, request); }));
    server.route("POST", QStringLiteral("/api/home/session-models/apply"),
                 signedIn([state](const SimRequest& request) { return modelsDemoApply(*state, request); }));
    server.route("POST", QStringLiteral("/api/home/session-models/favorite"),
                 signedIn([state](const SimRequest& request) { return modelsDemoFavorite(*state, request); }));
    server.route("GET", QStringLiteral("/api/home/session-models/effort-options"),
                 signedIn([state](const SimRequest& request) { return modelsDemoEffortOptions(*state, request); }));
    for (const char* name : {"cli", "tolvane", "junie", "hosted"}) {
        // Each handler captures its own copy of the source text, so one function can serve the
        // four paths and tell them apart.
        const QString source = QString::fromLatin1(name);
        server.route("GET", QStringLiteral("/api/home/harnesses/") + source + QStringLiteral("-models"),
                     signedIn([state, source](const SimRequest& request) { return modelsDemoHosted(*state, source, request); }));
    }
}

} // namespace tolvane::homesim
