/*
 * Serves a set of agent skills from memory, seeded from fixtures when the routes are installed.
 * The route handlers share one state object and take its lock before touching it, while the
 * helpers above them expect the lock to be held already. Adding a skill takes two calls: a preview
 * stores what would be added and hands out an id, and an install with that id moves it into the
 * set. The status answer is built afresh on each request from the enabled skills, the fixture's
 * machines and the cells still marked stale, so changes show up in the next read.
 */
#include "homesim/demo/SkillsDemo.h"

#include "homesim/DemoFleet.h"
#include "homesim/HomeServer.h"
#include "homesim/SimRequest.h"
#include "homesim/SimResponse.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMutex>
#include <QtCore/QSet>

#include <memory>

namespace tolvane::homesim {

namespace {

// Lives as long as the handlers that capture it. Skill names are the lookup key throughout, and
// install keeps them unique by replacing an entry of the same name.
struct SkillsDemoState {
    // Guards all the fields below. QMutex is not recursive by default, so code running under it
    // must not lock it again.
    QMutex lock;
    QList<QJsonObject> skills;
    // An entry means an update is waiting for that skill; updating or removing the skill drops the
    // entry.
    QHash<QString, QString> updates; // name -> latest commit
    // Only the newest preview is kept. Empty means there is nothing to install, either because
    // none was made or because it was already used.
    QJsonObject lastPreview;
    // Number of previews handed out, used to make each preview id different from the earlier ones.
    int previews = 0;
    QSet<QString> staleCells; // "machine/cli" whose skill named in the fixture is stale
};

// Gives refusals one shape, "ok" false with a readable "error". The status is 400 unless the
// caller passes another, such as 404 for an unknown name or 409 for a preview id that no longer
// matches.
SimResponse skillsDemoRefused(const QString& message, int status = 400)
{
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}}, status);
}

// Returns the position of the first skill with exactly this name, or -1. The position holds only
// while the caller keeps the lock and does not remove an entry.
qsizetype skillsDemoIndex(const SkillsDemoState& s, const QString& name)
{
    for (qsizetype i = 0; i < s.skills.size(); ++i)
        if (s.skills.at(i).value(QStringLiteral("name")).toString() == name) return i;
    return -1;
}

/// The body of a change, or none when it is not a JSON object sent with "Origin".
std::optional<QJsonObject> skillsDemoBody(const SimRequest& request)
{
    // The content type is matched by containment, so a value with a charset parameter after
    // "application/json" passes too.
    if (request.header("origin").isEmpty() || !request.header("content-type").contains("application/json")) return std::nullopt;
    const QJsonValue body = request.json();
    if (!body.isObject()) return std::nullopt;
    return body.toObject();
}

// Builds one machine's entry of the status answer from its fixture and the current set. Call with
// the lock held.
QJsonObject skillsDemoMachine(const SkillsDemoState& s, const QJsonObject& fixture)
{
    const QString machine = fixture.value(QStringLiteral("machine")).toString();
    QJsonObject out{{QStringLiteral("machine"), machine}, {QStringLiteral("ok"), fixture.value(QStringLiteral("ok"))}};
    // A machine whose fixture is not ok answers with its name and error alone, without "cells" or
    // "targets".
    if (!fixture.value(QStringLiteral("ok")).toBool()) {
        out.insert(QStringLiteral("error"), fixture.value(QStringLiteral("error")));
        return out;
    }
    QJsonArray cells;
    QJsonArray targets;
    for (const QJsonValue& v : fixture.value(QStringLiteral("clis")).toArray()) {
        const QJsonObject cli = v.toObject();
        const QString key = cli.value(QStringLiteral("cli")).toString();
        QJsonObject cell{{QStringLiteral("cli"), key}, {QStringLiteral("label"), cli.value(QStringLiteral("label"))}};
        // An unsupported CLI still gets a cell, with an empty skill list, but the continue keeps
        // it out of "targets" because it has no folder to report.
        if (cli.value(QStringLiteral("unsupported")).toBool()) {
            cell.insert(QStringLiteral("state"), QStringLiteral("unsupported"));
            cell.insert(QStringLiteral("detail"), QStringLiteral("This CLI has no skills folder."));
            cell.insert(QStringLiteral("skills"), QJsonArray{});
            cells.append(cell);
            continue;
        }
        // Staleness needs both parts: the cell's key in staleCells, such as "server/codex", and
        // the fixture's "stale" member, which says which skill is the old one. Removing the key is
        // enough to make the cell current again.
        const bool stale = s.staleCells.contains(machine + QLatin1Char('/') + key);
        const QString staleName = cli.value(QStringLiteral("stale")).toString();
        QJsonArray skills;
        for (const QJsonObject& skill : s.skills) {
            // Disabled skills stay in the set but are left out of each cell.
            if (!skill.value(QStringLiteral("enabled")).toBool()) continue;
            const QString name = skill.value(QStringLiteral("name")).toString();
            QJsonObject entry{{QStringLiteral("name"), name}, {QStringLiteral("state"), QStringLiteral("current")}};
            // In a stale cell only the named skill is reported stale; its neighbours stay
            // "current".
            if (stale && name == staleName) {
                entry.insert(QStringLiteral("state"), QStringLiteral("stale"));
                entry.insert(QStringLiteral("detail"), QStringLiteral("An older copy is installed for this CLI."));
            }
            skills.append(entry);
        }
        cell.insert(QStringLiteral("state"), stale ? QStringLiteral("stale") : QStringLiteral("current"));
        cell.insert(QStringLiteral("skills"), skills);
        cells.append(cell);
        // The folder is derived from the CLI key: "codex" gives "~/.codex/skills".
        targets.append(QJsonObject{{QStringLiteral("path"), QStringLiteral("~/.") + key + QStringLiteral("/skills")},
                                   {QStringLiteral("state"), stale ? QStringLiteral("stale") : QStringLiteral("current")}});
    }
    out.insert(QStringLiteral("cells"), cells);
    out.insert(QStringLiteral("targets"), targets);
    return out;
}

// Builds the whole status answer, without "ok", for both the status and the fix route. It does not
// lock, because both callers already hold the lock.
QJsonObject skillsDemoStatus(const SkillsDemoState& s)
{
    QJsonArray names;
    for (const QJsonObject& skill : s.skills)
        if (skill.value(QStringLiteral("enabled")).toBool()) names.append(skill.value(QStringLiteral("name")));
    QJsonArray machines;
    // The machines come from the fixture on each call, so what varies between answers is the skill
    // set and the stale cells.
    for (const QJsonValue& v : DemoFleet::fixture(QStringLiteral("skills/machines")).value(QStringLiteral("machines")).toArray())
        machines.append(skillsDemoMachine(s, v.toObject()));
    // The revision is formed from the number of skills, disabled ones included: with four skills,
    // one of them off, it is "r4" while "skills" lists three names.
    return {{QStringLiteral("master"), QJsonObject{{QStringLiteral("revision"), QStringLiteral("r") + QString::number(s.skills.size())},
                                                    {QStringLiteral("skills"), names}}},
            {QStringLiteral("machines"), machines}};
}

} // namespace

// Loads the fixtures into a new state, then registers the routes, each wrapped in signedIn. The
// handlers hold the state through a shared pointer, so it outlives this call.
void installSkillsDemo(HomeServer& server, const DemoSignedIn& signedIn)
{
    const auto state = std::make_shared<SkillsDemoState>();
    const QJsonObject fixture = DemoFleet::fixture(QStringLiteral("skills/skills"));
    for (const QJsonValue& v : fixture.value(QStringLiteral("skills")).toArray()) state->skills.append(v.toObject());
    const QJsonObject updates = fixture.value(QStringLiteral("updates")).toObject();
    for (auto it = updates.begin(); it != updates.end(); ++it) state->updates.insert(it.key(), it.value().toString());
    // The key must match the machine and CLI names of the machines fixture, since the status looks
    // it up as machine, slash, CLI.
    state->staleCells.insert(QStringLiteral("server/codex"));

    server.route("GET", QStringLiteral("/api/home/skills/list"), signedIn([state](const SimRequest&) {
        QMutexLocker locker(&state->lock);
        QJsonArray list;
        for (const QJsonObject& s : state->skills) list.append(s);
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("skills"), list}});
    }));

    server.route("POST", QStringLiteral("/api/home/skills/preview"), signedIn([state](const SimRequest& request) {
        const std::optional<QJsonObject> body = skillsDemoBody(request);
        if (!body) return skillsDemoRefused(QStringLiteral("Expected a JSON body."));
        const QUrl url(body->value(QStringLiteral("url")).toString().trimmed());
        // Empty parts are skipped, so leading, doubled or trailing slashes do not count. A path of
        // "/someone/notes/tree/main" gives the name "notes" and the repo "someone/notes"; the rest
        // is ignored.
        const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The check for two parts must come before at(0) and at(1) below. A refused link leaves
        // the counter and the last preview untouched.
        if (url.scheme() != QLatin1String("https") || url.host() != QLatin1String("github.com") || parts.size() < 2)
            return skillsDemoRefused(QStringLiteral("Only public GitHub links can be added."));
        QMutexLocker locker(&state->lock);
        QJsonObject preview = DemoFleet::fixture(QStringLiteral("skills/preview"));
        preview.insert(QStringLiteral("name"), parts.at(1));
        preview.insert(QStringLiteral("repo"), parts.at(0) + QLatin1Char('/') + parts.at(1));
        // The ids run "pv-1", "pv-2" and so on. Storing the new preview replaces the one before
        // it, so after "pv-2" is made, installing "pv-1" is answered with 409.
        const QString id = QStringLiteral("pv-") + QString::number(++state->previews);
        preview.insert(QStringLiteral("previewId"), id);
        state->lastPreview = preview;
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("previewId"), id}, {QStringLiteral("skill"), preview}});
    }));

    server.route("POST", QStringLiteral("/api/home/skills/install"), signedIn([state](const SimRequest& request) {
        const std::optional<QJsonObject> body = skillsDemoBody(request);
        if (!body) return skillsDemoRefused(QStringLiteral("Expected a JSON body."));
        QMutexLocker locker(&state->lock);
        // The empty check is needed on its own: with no preview stored, a body without "previewId"
        // would compare undefined with undefined and count as a match.
        if (state->lastPreview.isEmpty() || body->value(QStringLiteral("previewId")) != state->lastPreview.value(QStringLiteral("previewId")))
            return skillsDemoRefused(QStringLiteral("That preview has expired. Check the files again."), 409);
        // This is a reference into the state, so the skill must be fully built before lastPreview
        // is cleared below.
        const QJsonObject& p = state->lastPreview;
        const QJsonObject skill{{QStringLiteral("name"), p.value(QStringLiteral("name"))},
                                {QStringLiteral("description"), p.value(QStringLiteral("description"))},
                                {QStringLiteral("source"), QStringLiteral("github")},
                                {QStringLiteral("enabled"), true},
                                {QStringLiteral("repo"), p.value(QStringLiteral("repo"))},
                                {QStringLiteral("ref"), p.value(QStringLiteral("ref"))},
                                {QStringLiteral("commit"), p.value(QStringLiteral("commit"))},
                                {QStringLiteral("sizeBytes"), p.value(QStringLiteral("sizeBytes"))},
                                {QStringLiteral("fileCount"), p.value(QStringLiteral("fileCount"))}};
        // A skill of the same name is replaced in its place, which keeps names unique and the list
        // order steady; a new name goes to the end.
        const qsizetype at = skillsDemoIndex(*state, skill.value(QStringLiteral("name")).toString());
        if (at >= 0) state->skills[at] = skill;
        else state->skills.append(skill);
        // Each preview can be installed once; sending the same id again gets the 409 above.
        state->lastPreview = {};
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("skill"), skill}});
    }));

    // The per-skill changes: the body's "name" must name a skill of the set.
    const auto perSkill = [state, signedIn](std::function<SimResponse(SkillsDemoState&, qsizetype, const QJsonObject&)> change) {
        // Does the shared work in order: body check, lock, then name lookup. The change therefore
        // runs with the lock held and a valid index, and must not lock again.
        return signedIn([state, change](const SimRequest& request) {
            const std::optional<QJsonObject> body = skillsDemoBody(request);
            if (!body) return skillsDemoRefused(QStringLiteral("Expected a JSON body."));
            QMutexLocker locker(&state->lock);
            const qsizetype at = skillsDemoIndex(*state, body->value(QStringLiteral("name")).toString());
            if (at < 0) return skillsDemoRefused(QStringLiteral("No skill has that name."), 404);
            return change(*state, at, *body);
        });
    };
    server.route("POST", QStringLiteral("/api/home/skills/check-update"), perSkill([](SkillsDemoState& s, qsizetype at, const QJsonObject&) {
        const QJsonObject& skill = s.skills.at(at);
        const QString name = skill.value(QStringLiteral("name")).toString();
        // Without a waiting update the skill's own commit is returned, so "latest" equals "commit"
        // and "updateAvailable" is false.
        const QString latest = s.updates.value(name, skill.value(QStringLiteral("commit")).toString());
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                             {QStringLiteral("updateAvailable"), s.updates.contains(name)},
                                             {QStringLiteral("commit"), skill.value(QStringLiteral("commit"))},
                                             {QStringLiteral("latest"), latest},
                                             {QStringLiteral("fileCount"), skill.value(QStringLiteral("fileCount"))},
                                             {QStringLiteral("sizeBytes"), skill.value(QStringLiteral("sizeBytes"))}});
    }));
    server.route("POST", QStringLiteral("/api/home/skills/update"), perSkill([](SkillsDemoState& s, qsizetype at, const QJsonObject&) {
        QJsonObject& skill = s.skills[at];
        if (skill.value(QStringLiteral("source")).toString() != QLatin1String("github"))
            return skillsDemoRefused(QStringLiteral("Built-in skills update with Tolvane."));
        const QString name = skill.value(QStringLiteral("name")).toString();
        // Taking the entry both reads the new commit and removes it, so the next check reports no
        // update. Updating a skill with nothing waiting changes nothing and still answers ok.
        if (s.updates.contains(name)) skill.insert(QStringLiteral("commit"), s.updates.take(name));
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("skill"), skill}});
    }));
    server.route("POST", QStringLiteral("/api/home/skills/enable"), perSkill([](SkillsDemoState& s, qsizetype at, const QJsonObject& body) {
        // A missing value, a number or a text such as "true" is refused rather than converted, so
        // a malformed body cannot switch a skill off.
        if (!body.value(QStringLiteral("enabled")).isBool()) return skillsDemoRefused(QStringLiteral("Expected enabled true or false."));
        s.skills[at].insert(QStringLiteral("enabled"), body.value(QStringLiteral("enabled")));
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                             {QStringLiteral("name"), s.skills.at(at).value(QStringLiteral("name"))},
                                             {QStringLiteral("enabled"), body.value(QStringLiteral("enabled"))}});
    }));
    server.route("POST", QStringLiteral("/api/home/skills/remove"), perSkill([](SkillsDemoState& s, qsizetype at, const QJsonObject&) {
        if (s.skills.at(at).value(QStringLiteral("source")).toString() != QLatin1String("github"))
            return skillsDemoRefused(QStringLiteral("Built-in skills can be turned off but not removed."));
        // The entry is taken out as a copy because its name is still needed for the updates and
        // the answer after the list has shrunk.
        const QJsonObject gone = s.skills.takeAt(at);
        // Otherwise a skill added later under the same name would inherit the waiting update of
        // the removed one.
        s.updates.remove(gone.value(QStringLiteral("name")).toString());
        return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("name"), gone.value(QStringLiteral("name"))}});
    }));

    server.route("GET", QStringLiteral("/api/home/skills/status"), signedIn([state](const SimRequest&) {
        QMutexLocker locker(&state->lock);
        return SimResponse::json(skillsDemoStatus(*state));
    }));
    server.route("POST", QStringLiteral("/api/home/skills/fix"), signedIn([state](const SimRequest& request) {
        const QJsonObject body = request.json().toObject();
        // Only a literal false passes. A missing "dryRun" is undefined, which differs from false,
        // and a body that is not an object becomes an empty one and fails on "machine".
        if (!body.value(QStringLiteral("machine")).isString() || body.value(QStringLiteral("dryRun")) != QJsonValue(false))
            return SimResponse::error(400, QStringLiteral("Expected machine and dryRun false."));
        const QString machine = body.value(QStringLiteral("machine")).toString();
        const QString cli = body.value(QStringLiteral("cli")).toString();
        QMutexLocker locker(&state->lock);
        QJsonArray results;
        // Loops over a copy of the set, because the body removes keys from the real one and that
        // would invalidate its iterators.
        for (const QString& key : QSet<QString>(state->staleCells)) {
            const QString keyMachine = key.section(QLatin1Char('/'), 0, 0);
            const QString keyCli = key.section(QLatin1Char('/'), 1);
            // Without "cli", all stale cells of the machine are handled. For "server/codex", a
            // request for "server" matches, and so does "server" with "codex", but "server" with
            // another CLI does not.
            if (keyMachine != machine || (!cli.isEmpty() && keyCli != cli)) continue;
            state->staleCells.remove(key);
            const QString path = QStringLiteral("~/.") + keyCli + QStringLiteral("/skills/release-notes/SKILL.md");
            results.append(QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("changed"), true},
                                       {QStringLiteral("backup"), path + QStringLiteral(".pre-sync.20261219T090000")}});
        }
        // When no cell matched, "results" is empty and the answer is still ok, so repeating the
        // request does no harm.
        QJsonObject answer{{QStringLiteral("ok"), true}, {QStringLiteral("results"), results}};
        // The status is built after the keys were removed, so "after" shows the repaired cells. A
        // machine name the fixture does not know gets no "after" member.
        for (const QJsonValue& v : skillsDemoStatus(*state).value(QStringLiteral("machines")).toArray())
            if (v.toObject().value(QStringLiteral("machine")).toString() == machine) answer.insert(QStringLiteral("after"), v);
        return SimResponse::json(answer);
    }));
}

} // namespace tolvane::homesim
