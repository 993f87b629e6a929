/*
 * Keeps an editable catalogue of CLIs over a fixed fixture and serves the routes that install,
 * save, remove, hide and test them. The fixture's list stays as loaded: changes are held beside it
 * in one shared Data, and harnessDemoList merges the two anew for the catalogue, the matrix and
 * the id checks. No work runs in the background; an install advances by reads of the matrix and a
 * test by reads of its report. A change to the catalogue must also raise the revision, because the
 * revision is the ETag by which a client is told that its copy is still good.
 */
#include "homesim/demo/HarnessManageDemo.h"

#include "homesim/DemoFleet.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUuid>

namespace tolvane::homesim {

// The state behind HarnessDemoState. The route handlers hold the same object through a shared_ptr,
// so what they change shows in catalog() and decorateMatrix() at once.
struct HarnessDemoState::Data {
    // Read through copies only; an edit here would lose the fixture's own flags that the overlays
    // fall back to.
    QJsonObject base = DemoFleet::fixture(QStringLiteral("desktop-services/harness-catalog"));
    // Raised by save, delete and hide. Installs, tests, provider and model choices leave it alone,
    // as none of them shows in the catalogue.
    int revision = 1;
    // A missing entry means "as the fixture says", which is not the same as an entry of false:
    // that one shows a CLI the fixture hides.
    QHash<QString, bool> hidden;          // id -> hidden, over the fixture's flag
    QList<QJsonObject> customs;           // saved custom CLIs, as catalogue profiles
    QHash<QString, QJsonObject> forms;    // id -> the saved form
    // Needed for CLIs that come from the fixture; one saved during the run is simply erased from
    // customs.
    QSet<QString> removed;                // ids of removed CLIs
    // An entry exists only while an install is under way; decorateMatrix moves it to the installed
    // set.
    QHash<QString, int> installReads;     // "machine|cli" -> matrix reads until installed
    QSet<QString> installed;              // "machine|cli" installed by the demo
    QHash<QString, int> testReads;        // "id|machine" -> reads since the start
    QHash<QString, QString> testStarted;  // "id|machine" -> start time
    QString provider = QStringLiteral("nanogpt");
    // Unlike the catalogue, this object is edited in place when a lookup model is chosen.
    QJsonObject models = DemoFleet::fixture(QStringLiteral("harness/orchestration-models"));
    QString failNext;                     // "cookie_required", "html" or empty
};

namespace {

// The order of the parts matters: installs are kept as machine then CLI, tests as CLI then
// machine. A swapped key finds nothing and raises no error.
QString harnessDemoKey(const QString& a, const QString& b)
{
    return a + QLatin1Char('|') + b;
}

// The one place where fixture, saved CLIs, removals and hidden flags come together. Fixture rows
// come first in their own order, then the saved ones in the order of saving.
QJsonArray harnessDemoList(const HarnessDemoState::Data& d)
{
    QJsonArray out;
    for (const QJsonValue& v : d.base.value(QStringLiteral("harnesses")).toArray()) {
        // A copy, so setting the flag below leaves the fixture row as it was.
        QJsonObject h = v.toObject();
        const QString id = h.value(QStringLiteral("id")).toString();
        if (d.removed.contains(id)) continue;
        // Asks with contains first, because value() gives false for a missing id and would show
        // every CLI the fixture hides.
        if (d.hidden.contains(id)) h.insert(QStringLiteral("hidden"), d.hidden.value(id));
        out.append(h);
    }
    // Taken by value for the same reason: the flag goes into the answer and not into the saved
    // profile.
    for (QJsonObject h : d.customs) {
        const QString id = h.value(QStringLiteral("id")).toString();
        if (d.hidden.contains(id)) h.insert(QStringLiteral("hidden"), d.hidden.value(id));
        out.append(h);
    }
    return out;
}

// Searches the merged list, so a removed CLI is unknown while a hidden one is still found; without
// that a hidden CLI could not be shown again.
std::optional<QJsonObject> harnessDemoProfile(const HarnessDemoState::Data& d, const QString& id)
{
    for (const QJsonValue& v : harnessDemoList(d))
        if (v.toObject().value(QStringLiteral("id")).toString() == id) return v.toObject();
    return std::nullopt;
}

/// What the server itself refuses in a form (the client checks the rest first).
QStringList harnessDemoFormProblems(const HarnessDemoState::Data& d, const QJsonObject& form)
{
    // Collects the problems instead of stopping at the first, so the form can show them together.
    // Id and program give at most one message each.
    QStringList problems;
    const QString name = form.value(QStringLiteral("name")).toString().trimmed();
    const QString id = form.value(QStringLiteral("id")).toString();
    const QString program = form.value(QStringLiteral("program")).toString().trimmed();
    if (name.isEmpty()) problems.append(QStringLiteral("Give the CLI a name."));
    // One letter and then 1 to 23 more characters make the 2 to 24 of the message: "a" is too
    // short, "9cli" starts wrongly, "my-cli" passes. The id is not trimmed, so a space around it
    // fails too.
    static const QRegularExpression idPattern(QStringLiteral("^[a-z][a-z0-9-]{1,23}$"));
    if (!idPattern.match(id).hasMatch()) problems.append(QStringLiteral("The id must be 2\u201324 lowercase letters, digits or dashes, starting with a letter."));
    else if (harnessDemoProfile(d, id)) problems.append(QStringLiteral("\u201C") + id + QStringLiteral("\u201D is already used by another CLI."));
    // Spaces around the program are forgiven by the trim above; a space inside is refused, so
    // arguments cannot be given here.
    if (program.isEmpty()) problems.append(QStringLiteral("Say which program to run (e.g. jules)."));
    else if (program.contains(QLatin1Char(' '))) problems.append(QStringLiteral("The program must be one name on the PATH or a full path, without spaces."));
    bool anyInstall = false;
    const QJsonObject install = form.value(QStringLiteral("install")).toObject();
    // The members are machines with their commands. One that is not blank is enough; the matrix
    // later offers the install only on machines that have a command.
    for (auto it = install.begin(); it != install.end(); ++it)
        if (!it.value().toString().trimmed().isEmpty()) anyInstall = true;
    if (!anyInstall) problems.append(QStringLiteral("Give an install command for at least one computer."));
    return problems;
}

// Works the report out from the number of reads, with no test being run. The start answers at 0
// reads and the next three reads give 1 to 3, all running; the fourth read gives 4 and is the
// first finished one.
QJsonObject harnessDemoTestReport(const HarnessDemoState::Data& d, const QString& id, const QString& machine)
{
    const QString key = harnessDemoKey(id, machine);
    const int reads = d.testReads.value(key);
    const bool running = reads <= 3;
    // A CLI saved during the run has its sign-in flow in the form, others in their profile.
    // value_or covers a CLI that was removed after its test began: the report can still be built,
    // with an empty flow.
    const QString flow = d.forms.contains(id)
                             ? d.forms.value(id).value(QStringLiteral("signIn")).toObject().value(QStringLiteral("flow")).toString()
                             : harnessDemoProfile(d, id).value_or(QJsonObject{}).value(QStringLiteral("flow")).toString();
    const bool signsIn = !flow.isEmpty() && flow != QLatin1String("none");
    // While the test runs, the step says "pending" whatever its outcome will be and its detail is
    // held back, so the result is not given away early. The steps all finish on the same read.
    const auto step = [running](const char* k, const char* label, const char* done, const QString& detail = {}) {
        QJsonObject s{{QStringLiteral("key"), QLatin1String(k)}, {QStringLiteral("label"), QLatin1String(label)},
                      {QStringLiteral("status"), running ? QStringLiteral("pending") : QString::fromLatin1(done)}};
        if (!running && !detail.isEmpty()) s.insert(QStringLiteral("detail"), detail);
        return s;
    };
    // The outcome is fixed but for the sign-in check: it fails for a CLI that has a sign-in flow
    // and is "na" for one without, so both cases can be shown.
    QJsonArray steps{step("installed", "Installed", "pass", QStringLiteral("Found on the PATH.")),
                     step("start", "Starts", "pass"),
                     step("sign-in", "Sign-in check", signsIn ? "fail" : "na",
                          signsIn ? QStringLiteral("The check printed the signed-out text.") : QString()),
                     step("input", "Takes typed input", "pass"),
                     step("sessions", "Lists its sessions", "skip")};
    QJsonObject report{{QStringLiteral("testId"), QStringLiteral("test-") + id + QLatin1Char('-') + machine},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("label"), harnessDemoProfile(d, id).value_or(QJsonObject{}).value(QStringLiteral("label"))},
                       {QStringLiteral("machine"), machine},
                       {QStringLiteral("running"), running},
                       {QStringLiteral("startedAt"), d.testStarted.value(key)},
                       {QStringLiteral("steps"), steps}};
    // The time of this read, as just the start time is stored.
    if (!running) report.insert(QStringLiteral("finishedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    return report;
}

// Cuts after 12 characters without regard to words: "Gemini Helper" becomes "Gemini Helpe", and
// shorter names stay whole.
QString harnessDemoShortLabel(const QString& name)
{
    return name.left(12);
}

} // namespace

// Making the Data reads both fixtures, so each state object starts from the fixture again at
// revision 1.
HarnessDemoState::HarnessDemoState()
    : d(std::make_shared<Data>())
{
}

// Used as the ETag and inside the catalogue, so the two agree as long as no change comes between.
// A fresh state gives "homesim-demo-1".
QString HarnessDemoState::revision() const
{
    return QStringLiteral("homesim-demo-") + QString::number(d->revision);
}

// Starts from the fixture so that its other members pass through, then puts in the live revision
// and list.
QJsonObject HarnessDemoState::catalog() const
{
    QJsonObject out = d->base;
    out.insert(QStringLiteral("revision"), revision());
    out.insert(QStringLiteral("harnesses"), harnessDemoList(*d));
    return out;
}

// Brings a matrix in line with the catalogue and fills in the missing cells. It also moves time
// on: each call counts as one read for the installs under way, so call it once per matrix answer
// and not just to look.
void HarnessDemoState::decorateMatrix(QJsonObject& matrix)
{
    const QJsonArray current = harnessDemoList(*d);
    // The matrix keeps its own labels for the CLIs it lists, with the state's flags.
    QHash<QString, QJsonObject> listed;
    // Indexed by id, so each row of the current list can find its matrix row without a search.
    for (const QJsonValue& v : matrix.value(QStringLiteral("harnesses")).toArray())
        listed.insert(v.toObject().value(QStringLiteral("id")).toString(), v.toObject());
    QJsonArray harnesses;
    // Goes by the current list, so a removed CLI drops out of the rows and a saved one is added
    // with its catalogue profile.
    for (const QJsonValue& v : current) {
        QJsonObject h = v.toObject();
        const QString id = h.value(QStringLiteral("id")).toString();
        if (listed.contains(id)) {
            // Only the owner's own hides and shows: the sign-in fixture's CLIs stay listed otherwise.
            QJsonObject kept = listed.value(id);
            // Source and colour are taken over from the catalogue, the label stays the matrix's
            // own. The cell loop below reads "source" to tell custom CLIs apart.
            for (const char* key : {"source", "color"})
                if (h.contains(QLatin1String(key))) kept.insert(QLatin1String(key), h.value(QLatin1String(key)));
            if (d->hidden.contains(id)) kept.insert(QStringLiteral("hidden"), d->hidden.value(id));
            h = kept;
        }
        harnesses.append(h);
    }
    matrix.insert(QStringLiteral("harnesses"), harnesses);
    QJsonArray cells = matrix.value(QStringLiteral("cells")).toArray();
    // Pairs the matrix already describes; their cells are kept as they are, and only the others
    // are made below.
    QSet<QString> present;
    for (const QJsonValue& c : cells)
        present.insert(harnessDemoKey(c.toObject().value(QStringLiteral("machine")).toString(), c.toObject().value(QStringLiteral("cli")).toString()));
    // Done before the cells are built, so the read that completes an install already shows it.
    // From a count of 2 the first read leaves 1, still under way; the second reaches 0 and the
    // cell says installed.
    for (auto it = d->installReads.begin(); it != d->installReads.end();) {
        if (--it.value() <= 0) {
            d->installed.insert(it.key());
            // erase returns the entry after the erased one, so the loop must not step on again in
            // this branch.
            it = d->installReads.erase(it);
        } else {
            ++it;
        }
    }
    for (const QJsonValue& m : matrix.value(QStringLiteral("machines")).toArray()) {
        const QString machine = m.toObject().value(QStringLiteral("key")).toString();
        for (const QJsonValue& h : harnesses) {
            const QJsonObject profile = h.toObject();
            const QString cli = profile.value(QStringLiteral("id")).toString();
            const QString key = harnessDemoKey(machine, cli);
            if (present.contains(key)) continue;
            // A CLI that is not custom can be installed on any machine. A custom one needs a
            // command for this very machine in its form; without a form the lookup ends in an
            // empty string and the answer is no.
            bool can = profile.value(QStringLiteral("source")).toString() != QLatin1String("custom") ||
                       !d->forms.value(cli).value(QStringLiteral("install")).toObject().value(machine).toString().trimmed().isEmpty();
            const bool done = d->installed.contains(key);
            // Neither installed nor installable is how a cell looks during an install, which keeps
            // a client from offering it a second time.
            QJsonObject cell{{QStringLiteral("machine"), machine}, {QStringLiteral("cli"), cli}, {QStringLiteral("installed"), done},
                             {QStringLiteral("canInstall"), can && !done && !d->installReads.contains(key)}};
            if (done) cell.insert(QStringLiteral("version"), QStringLiteral("1.0.0"));
            cells.append(cell);
        }
    }
    matrix.insert(QStringLiteral("cells"), cells);
}

// Takes the catalogue by value because the picture addresses are rewritten for this one request.
// The revision has to differ whenever the catalogue does, or the client is told to keep an old
// copy.
SimResponse harnessCatalogAnswer(const SimRequest& request, QJsonObject catalog, const QString& revision)
{
    // Pictures on this server are addressed as the client reached it (a
    // loopback address in the demo).
    const QString host = QString::fromLatin1(request.header("host"));
    // Without a Host header there is nothing to build an address from, so the paths stay as they
    // are.
    if (!host.isEmpty()) {
        QJsonArray harnesses = catalog.value(QStringLiteral("harnesses")).toArray();
        for (qsizetype i = 0; i < harnesses.size(); ++i) {
            QJsonObject h = harnesses.at(i).toObject();
            const QString icon = h.value(QStringLiteral("iconUrl")).toString();
            if (icon.startsWith(QStringLiteral("/demo/cli-icons/"))) {
                h.insert(QStringLiteral("iconUrl"), QStringLiteral("http://") + host + icon);
                // The row was copied out of the array, so the change has to be written back.
                harnesses.replace(i, h);
            }
        }
        catalog.insert(QStringLiteral("harnesses"), harnesses);
    }
    // The double quotes belong to an HTTP ETag and are part of the comparison, which is exact: a
    // weak tag or a list of tags gets the full catalogue again.
    const QByteArray tag = '"' + revision.toUtf8() + '"';
    if (request.header("if-none-match").trimmed() == tag) return SimResponse::empty(304).withHeader("ETag", tag);
    return SimResponse::json(catalog).withHeader("ETag", tag);
}

// Whoever builds the matrix must use the same state object, because an install started here is
// completed only by its decorateMatrix.
void installHarnessManageDemo(HomeServer& server, const std::function<HomeServer::Handler(HomeServer::Handler)>& signedIn,
                              std::shared_ptr<HarnessDemoState> shared)
{
    const std::shared_ptr<HarnessDemoState::Data> d = shared->d;
    const std::shared_ptr<HarnessDemoState> state = shared;
    // A refusal asked for by the demo switch, once.
    const auto refusal = [d]() -> std::optional<SimResponse> {
        // Reads and clears the switch in one step, so a single request is refused. A mode that is
        // not known is cleared too, and the request goes on as usual.
        const QString mode = std::exchange(d->failNext, QString());
        // A page with status 200 where JSON is due: the client must notice from the body that the
        // change did not happen.
        if (mode == QLatin1String("html")) return SimResponse::html("<html><body>Restarting</body></html>", 200);
        if (mode == QLatin1String("cookie_required"))
            return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                                 {QStringLiteral("error"), QStringLiteral("Sign in on the web to change CLIs.")},
                                                 {QStringLiteral("code"), QStringLiteral("cookie_required")}},
                                     403);
        return std::nullopt;
    };
    server.route("POST", QStringLiteral("/demo/harness-fail"), [d](const SimRequest& request) {
        // Replaces a mode not used yet; a post without one clears the switch.
        d->failNext = request.json().toObject().value(QStringLiteral("mode")).toString();
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    });

    server.route("POST", QStringLiteral("/api/home/harnesses/install"), signedIn([d, refusal](const SimRequest& request) {
        // Asked before the request is looked at, so even a malformed request uses the refusal up.
        // Install, save, delete and hide ask for it; the test, provider and model routes do not.
        if (auto refused = refusal()) return *refused;
        const QJsonObject body = request.json().toObject();
        const QString machine = body.value(QStringLiteral("machine")).toString();
        const QString cli = body.value(QStringLiteral("cli")).toString();
        const std::optional<QJsonObject> profile = harnessDemoProfile(*d, cli);
        if (machine.isEmpty() || !profile) return SimResponse::error(400, QStringLiteral("Unknown machine or CLI."));
        // The command is reported for display and not run. A custom CLI shows the one its form
        // gives for this machine.
        QString command = QStringLiteral("npm install -g ") + cli;
        if (profile->value(QStringLiteral("source")).toString() == QLatin1String("custom"))
            command = d->forms.value(cli).value(QStringLiteral("install")).toObject().value(machine).toString();
        // The number of matrix reads until the CLI counts as installed. Asking again during an
        // install sets it back to 2.
        d->installReads.insert(harnessDemoKey(machine, cli), 2);
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("machine"), machine}, {QStringLiteral("cli"), cli},
                                             {QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                             {QStringLiteral("command"), command}});
    }));

    server.route("POST", QStringLiteral("/api/home/harnesses/custom"), signedIn([d, refusal](const SimRequest& request) {
        if (auto refused = refusal()) return *refused;
        const QJsonValue formValue = request.json().toObject().value(QStringLiteral("form"));
        if (!formValue.isObject()) return SimResponse::error(400, QStringLiteral("Expected a form."));
        const QJsonObject form = formValue.toObject();
        const QStringList problems = harnessDemoFormProblems(*d, form);
        // The problems go out together under "errors", while "error" holds one line for clients
        // that show a single text.
        if (!problems.isEmpty())
            return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                                 {QStringLiteral("error"), QStringLiteral("The CLI was not saved: fix the form.")},
                                                 {QStringLiteral("errors"), QJsonArray::fromStringList(problems)},
                                                 {QStringLiteral("code"), QStringLiteral("invalid_form")}},
                                     422);
        // Taken as sent: the check above has already refused an id with spaces. The name was
        // trimmed just for that check, so it is trimmed again here.
        const QString id = form.value(QStringLiteral("id")).toString();
        const QString name = form.value(QStringLiteral("name")).toString().trimmed();
        // Has the members the catalogue and matrix read. Install commands stay in the form, which
        // is stored under the same id and consulted for installs, cells and the test's sign-in
        // flow.
        QJsonObject profile{{QStringLiteral("id"), id},
                            {QStringLiteral("label"), name},
                            {QStringLiteral("shortLabel"), harnessDemoShortLabel(name)},
                            {QStringLiteral("color"), form.value(QStringLiteral("color"))},
                            {QStringLiteral("settingsKey"), id},
                            {QStringLiteral("hidden"), false},
                            {QStringLiteral("source"), QStringLiteral("custom")},
                            {QStringLiteral("flow"), form.value(QStringLiteral("signIn")).toObject().value(QStringLiteral("flow"))}};
        d->removed.remove(id);
        d->customs.append(profile);
        d->forms.insert(id, form);
        // Gives the catalogue a new ETag, so the next conditional request gets the full list
        // instead of a 304.
        ++d->revision;
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("id"), id}});
    }));

    server.route("DELETE", QStringLiteral("/api/home/harnesses/custom"), signedIn([d, refusal](const SimRequest& request) {
        if (auto refused = refusal()) return *refused;
        const QString id = request.queryValue(QStringLiteral("id"));
        // Looks among the CLIs saved during the run first, as these can be erased outright.
        const auto found = std::find_if(d->customs.begin(), d->customs.end(),
                                        [&](const QJsonObject& h) { return h.value(QStringLiteral("id")).toString() == id; });
        if (found != d->customs.end()) {
            d->customs.erase(found);
        } else {
            const std::optional<QJsonObject> listed = harnessDemoProfile(*d, id);
            // A custom CLI of the fixture may be removed as well, but a built-in one may not. One
            // already removed is no longer in the merged list and gets the same 404.
            if (!listed || listed->value(QStringLiteral("source")).toString() != QLatin1String("custom"))
                return SimResponse::error(404, QStringLiteral("No custom CLI with that id."));
            // The fixture row stays where it is; this entry makes harnessDemoList skip it.
            d->removed.insert(id);
        }
        d->forms.remove(id);
        ++d->revision;
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    server.route("POST", QStringLiteral("/api/home/harnesses/hidden"), signedIn([d, refusal](const SimRequest& request) {
        if (auto refused = refusal()) return *refused;
        const QJsonObject body = request.json().toObject();
        const QString id = body.value(QStringLiteral("id")).toString();
        // The flag must be a real JSON boolean; the text "true" or the number 1 is refused instead
        // of being read as false.
        if (!harnessDemoProfile(*d, id) || !body.value(QStringLiteral("hidden")).isBool())
            return SimResponse::error(400, QStringLiteral("Expected a known id and hidden."));
        // Stored even when it equals the fixture's own flag, and the revision rises then too,
        // which costs the client one full reload and nothing else.
        d->hidden.insert(id, body.value(QStringLiteral("hidden")).toBool());
        ++d->revision;
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
    }));

    server.route("POST", QStringLiteral("/api/home/harnesses/test"), signedIn([d](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        const QString id = body.value(QStringLiteral("id")).toString();
        const QString machine = body.value(QStringLiteral("machine")).toString();
        if (!harnessDemoProfile(*d, id) || machine.isEmpty()) return SimResponse::error(400, QStringLiteral("Unknown CLI or machine."));
        const QString key = harnessDemoKey(id, machine);
        // Back to 0, so starting again during or after a test begins a new one with a new start
        // time.
        d->testReads.insert(key, 0);
        d->testStarted.insert(key, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
        return SimResponse::json(QJsonObject{{QStringLiteral("report"), harnessDemoTestReport(*d, id, machine)}});
    }));
    server.route("GET", QStringLiteral("/api/home/harnesses/test"), signedIn([d](const SimRequest& request) {
        const QString id = request.queryValue(QStringLiteral("id"));
        const QString machine = request.queryValue(QStringLiteral("machine"));
        const QString key = harnessDemoKey(id, machine);
        // A pair that was not started gets a null report rather than an error. This also guards
        // the count below, which would otherwise create an entry and start a test by reading.
        if (!d->testReads.contains(key)) return SimResponse::json(QJsonObject{{QStringLiteral("report"), QJsonValue::Null}});
        // Counted before the report is built, so this read is already included in it.
        ++d->testReads[key];
        return SimResponse::json(QJsonObject{{QStringLiteral("report"), harnessDemoTestReport(*d, id, machine)}});
    }));

    server.route("GET", QStringLiteral("/api/home/harnesses/catalog"), signedIn([state](const SimRequest& request) {
        return harnessCatalogAnswer(request, state->catalog(), state->revision());
    }));

    server.route("GET", QStringLiteral("/api/home/hosted-provider"), signedIn([d](const SimRequest&) {
        return SimResponse::json(QJsonObject{{QStringLiteral("provider"), d->provider}});
    }));
    server.route("PUT", QStringLiteral("/api/home/hosted-provider"), signedIn([d](const SimRequest& request) {
        const QJsonValue provider = request.json().toObject().value(QStringLiteral("provider"));
        // Compared as JSON values, so a missing member, a number or a null differs from both names
        // and is refused without a separate type test.
        if (provider != QJsonValue(QStringLiteral("nanogpt")) && provider != QJsonValue(QStringLiteral("openrouter")))
            return SimResponse::error(400, QStringLiteral("Unknown provider."));
        d->provider = provider.toString();
        return SimResponse::json(QJsonObject{{QStringLiteral("provider"), d->provider}});
    }));

    server.route("GET", QStringLiteral("/api/home/orchestration-models"), signedIn([d](const SimRequest&) { return SimResponse::json(d->models); }));
    server.route("PUT", QStringLiteral("/api/home/orchestration-models"), signedIn([d](const SimRequest& request) {
        const QJsonValue chosen = request.json().toObject().value(QStringLiteral("lookupModel"));
        // Keeps a missing member apart from an empty string, as the empty string has a meaning of
        // its own here.
        if (!chosen.isString()) return SimResponse::error(400, QStringLiteral("Expected lookupModel."));
        const QString id = chosen.toString();
        // An empty id gives the choice back to the server: the default model returns and its
        // source is "auto" instead of "settings".
        if (id.isEmpty()) {
            d->models.insert(QStringLiteral("lookupModel"), QJsonObject{{QStringLiteral("id"), QStringLiteral("claude-sonnet-4")},
                                                                         {QStringLiteral("modelSource"), QStringLiteral("auto")}});
            return SimResponse::json(d->models);
        }
        bool known = false;
        // The id must be among the choices and enabled there; a listed but disabled model is
        // refused like an unknown one.
        for (const QJsonValue& row : d->models.value(QStringLiteral("lookupChoices")).toArray())
            if (row.toObject().value(QStringLiteral("id")).toString() == id && row.toObject().value(QStringLiteral("enabled")).toBool()) known = true;
        if (!known) return SimResponse::error(400, QStringLiteral("That model is not an enabled choice."));
        d->models.insert(QStringLiteral("lookupModel"), QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("modelSource"), QStringLiteral("settings")}});
        // Answers with the whole object, so the client sees the new choice without asking again.
        return SimResponse::json(d->models);
    }));
}

} // namespace tolvane::homesim
