/*
 * Keeps pins, archives, types, tags and worker clean-up for a list of demo sessions, all in one
 * in-memory state seeded from fixtures and, if asked for, generated rows. Records are matched by a
 * key built from machine, cli and id, so an organisation entry, a tag record and a session row of
 * the same session find each other. The session rows themselves are not edited after installation:
 * type changes and releases are kept beside them and applied when an answer is built. The number
 * of generated sessions must be set before the routes are installed, because installation reads it
 * once.
 */
#include "homesim/demo/OrganizerDemo.h"

#include "homesim/DemoFleet.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace tolvane::homesim {

namespace {

// Zero means that no rows are generated and that the session search route is not installed here.
int g_generatedCount = 0;
quint32 g_generatedSeed = 20250302;

// The only types a client may set. Rows with another type are still served, but workersOf() and
// the archive snapshot do not pass such a type on.
const QStringList kTypes = {QStringLiteral("Main"), QStringLiteral("Worker"), QStringLiteral("Automation")};

// Everything the handlers share. "entries" and "tags" are edited in place, while "sessions" stays
// as loaded; servedSessions() lays typeOverrides over it. Both typeOverrides and "released" hold
// keys made by keyOf().
struct OrganizerState {
    QJsonArray entries;
    QJsonArray tags;
    QJsonObject limits;
    QJsonArray sessions;
    QHash<QString, QString> typeOverrides;
    QSet<QString> released;
    /// Counts the changes to what the session search serves (type changes).
    quint64 servedRevision = 0;
};

// Gives an empty string for a missing key as well as for a value that is not text. Use isText()
// where the two cases must be told apart from a real empty string.
QString text(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString();
}

// Builds the identity used for every comparison here. A missing or non-text machine counts as
// "server", so {"cli": "codex", "id": "a1"} and the same object with "machine": "server" both give
// "server|codex|a1".
QString keyOf(const QJsonObject& o)
{
    const QString machine = o.value(QStringLiteral("machine")).isString() ? text(o, "machine") : QStringLiteral("server");
    return machine + QLatin1Char('|') + text(o, "cli") + QLatin1Char('|') + text(o, "id");
}

bool isText(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).isString();
}

/// A refusal the client reads as {"ok": false, "error": ...}; malformed
/// requests get 400, refused organisation actions the usual 200.
SimResponse refused(const QString& message, int status = 400)
{
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), message}}, status);
}

// Returns -1 when the session has no entry yet, which organizationAction() takes as the sign to
// create one.
qsizetype entryIndex(const OrganizerState& s, const QString& key)
{
    for (qsizetype i = 0; i < s.entries.size(); ++i)
        if (keyOf(s.entries.at(i).toObject()) == key) return i;
    return -1;
}

// UTC with whole seconds, so the text ends in "Z" and two changes within one second get the same
// stamp.
QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// Returns the complete entry list, whose array order carries the order of the pins.
SimResponse organizationAnswer(const OrganizerState& s)
{
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                         {QStringLiteral("entries"), s.entries},
                                         {QStringLiteral("policy"), QJsonObject{{QStringLiteral("archiveOnly"), false}}}});
}

// Rebuilds the entry list so that the pinned sessions named in "order" come first. The whole order
// is checked before anything is changed, so a refused request leaves the list alone.
SimResponse reorderPins(OrganizerState& s, const QJsonObject& body)
{
    const QJsonValue order = body.value(QStringLiteral("order"));
    if (!order.isArray()) return refused(QStringLiteral("reorder-pins needs an order list"));
    QStringList keys;
    for (const QJsonValue& v : order.toArray()) {
        const QJsonObject o = v.toObject();
        if (!isText(o, "machine") || !isText(o, "cli") || !isText(o, "id"))
            return refused(QStringLiteral("each order element needs machine, cli and id"));
        // An element that is not an object becomes an empty one above and is refused there, so
        // each key collected here comes from three text values.
        keys.append(keyOf(o));
    }
    // The array order of pinned entries is the pinned order: named pins
    // first in the given order, then the pins the save left out, then the rest.
    QJsonArray named;
    QJsonArray otherPins;
    QJsonArray rest;
    // Only pinned entries are collected, which is how a named session that is not pinned drops out
    // of the loop below.
    QHash<QString, QJsonObject> pinnedByKey;
    for (const QJsonValue& v : std::as_const(s.entries)) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("pinned")).toBool()) pinnedByKey.insert(keyOf(o), o);
    }
    QSet<QString> placed;
    // Counts the pins actually placed, not the elements of the request. The order A, X, A, B with
    // X not pinned gives A position 0 and B position 1.
    qint64 position = 0;
    for (const QString& key : keys) {
        // Skipping repeats keeps an entry from appearing twice in the rebuilt list.
        if (!pinnedByKey.contains(key) || placed.contains(key)) continue;
        QJsonObject o = pinnedByKey.value(key);
        o.insert(QStringLiteral("pinOrder"), position++);
        named.append(o);
        placed.insert(key);
    }
    for (const QJsonValue& v : std::as_const(s.entries)) {
        const QJsonObject o = v.toObject();
        // Entries already in "named" must be left out here, or they would be stored a second time.
        // The others keep their relative order.
        if (placed.contains(keyOf(o))) continue;
        (o.value(QStringLiteral("pinned")).toBool() ? otherPins : rest).append(o);
    }
    QJsonArray all = named;
    for (const QJsonValue& v : std::as_const(otherPins)) all.append(v);
    for (const QJsonValue& v : std::as_const(rest)) all.append(v);
    s.entries = all;
    return organizationAnswer(s);
}

// Applies one action to one session's entry. The work is done on a copy that is stored only at the
// end, so a refusal on the way changes nothing. It does not check that the session exists in the
// session list.
SimResponse organizationAction(OrganizerState& s, const QJsonObject& body)
{
    if (!isText(body, "cli") || !isText(body, "id") || !isText(body, "action"))
        return refused(QStringLiteral("cli, id and action are required"));
    if (body.contains(QStringLiteral("machine")) && !isText(body, "machine"))
        return refused(QStringLiteral("machine must be text"));
    // "machine" may be left out, and the key then falls back to "server", the same default the new
    // entry gets below.
    const QString action = text(body, "action");
    const QString key = keyOf(body);
    qsizetype index = entryIndex(s, key);
    QJsonObject entry;
    if (index >= 0) {
        entry = s.entries.at(index).toObject();
    } else {
        // A session without an entry starts as a plain conversation. Any accepted action creates
        // the entry, even "unpin" or "restore".
        entry.insert(QStringLiteral("machine"), body.value(QStringLiteral("machine")).toString(QStringLiteral("server")));
        entry.insert(QStringLiteral("cli"), text(body, "cli"));
        entry.insert(QStringLiteral("id"), text(body, "id"));
        entry.insert(QStringLiteral("kind"), QStringLiteral("conversation"));
    }
    if (action == QLatin1String("pin")) {
        entry.insert(QStringLiteral("pinned"), true);
        entry.insert(QStringLiteral("pinnedAt"), nowText());
    } else if (action == QLatin1String("unpin")) {
        entry.insert(QStringLiteral("pinned"), false);
        entry.remove(QStringLiteral("pinnedAt"));
        // The position goes with the pin, so that a later pin does not come back with an old
        // place.
        entry.remove(QStringLiteral("pinOrder"));
    } else if (action == QLatin1String("classify")) {
        const QString kind = text(body, "kind");
        // Refused with status 200, since the request is well formed and only the action is turned
        // down.
        if (kind != QLatin1String("agent") && kind != QLatin1String("conversation"))
            return refused(QStringLiteral("classify needs the kind agent or conversation"), 200);
        entry.insert(QStringLiteral("kind"), kind);
        entry.insert(QStringLiteral("classificationSource"), QStringLiteral("owner"));
    } else if (action == QLatin1String("archive") || action == QLatin1String("review-archive")) {
        entry.insert(QStringLiteral("archivedAt"), nowText());
        // An archived session is also unpinned, and "restore" does not bring the pin back.
        entry.insert(QStringLiteral("pinned"), false);
        // The snapshot saves the row's identity and title inside the entry, so they can be read
        // there without the session list. If no row matches, the session is archived without a
        // snapshot.
        for (const QJsonValue& v : std::as_const(s.sessions)) {
            const QJsonObject row = v.toObject();
            if (keyOf(row) != key) continue;
            QJsonObject snapshot{{QStringLiteral("machine"), row.value(QStringLiteral("machine"))},
                                 {QStringLiteral("cli"), row.value(QStringLiteral("cli"))},
                                 {QStringLiteral("id"), row.value(QStringLiteral("id"))},
                                 {QStringLiteral("title"), row.value(QStringLiteral("title"))}};
            if (row.contains(QStringLiteral("modified"))) snapshot.insert(QStringLiteral("modified"), row.value(QStringLiteral("modified")));
            // A type outside the known three is left out of the snapshot rather than copied.
            if (kTypes.contains(text(row, "type"))) snapshot.insert(QStringLiteral("type"), row.value(QStringLiteral("type")));
            entry.insert(QStringLiteral("archivedSnapshot"), snapshot);
            break;
        }
    } else if (action == QLatin1String("restore")) {
        entry.remove(QStringLiteral("archivedAt"));
        entry.remove(QStringLiteral("archivedSnapshot"));
    } else {
        return refused(QStringLiteral("unknown action %1").arg(action), 200);
    }
    entry.insert(QStringLiteral("updatedAt"), nowText());
    // An existing entry keeps its index, because the array order is the pin order; a new one goes
    // to the end.
    if (index >= 0) s.entries.replace(index, entry);
    else s.entries.append(entry);
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("entry"), entry}});
}

// Copies the session rows with the changed types applied. Released sessions are still included, so
// callers that must not show them have to filter them out themselves.
QJsonArray servedSessions(const OrganizerState& s)
{
    QJsonArray out;
    for (const QJsonValue& v : s.sessions) {
        QJsonObject row = v.toObject();
        const auto it = s.typeOverrides.constFind(keyOf(row));
        if (it != s.typeOverrides.constEnd()) row.insert(QStringLiteral("type"), it.value());
        out.append(row);
    }
    return out;
}

// Lists the sessions whose "parent" names the given one and that have not been released. An
// unknown parent gets an empty list, not a refusal.
SimResponse workersOf(const OrganizerState& s, const SimRequest& request)
{
    const QString machine = request.queryValue(QStringLiteral("machine"));
    const QString cli = request.queryValue(QStringLiteral("cli"));
    const QString id = request.queryValue(QStringLiteral("id"));
    if (cli.isEmpty() || id.isEmpty()) return refused(QStringLiteral("machine, cli and id are required"));
    // This must have the same form as keyOf(), including the "server" default, or no parent would
    // match.
    const QString parentKey = (machine.isEmpty() ? QStringLiteral("server") : machine) + QLatin1Char('|') + cli
                              + QLatin1Char('|') + id;
    QJsonArray workers;
    for (const QJsonValue& v : servedSessions(s)) {
        const QJsonObject row = v.toObject();
        const QJsonObject parent = row.value(QStringLiteral("parent")).toObject();
        // The emptiness test comes first because keyOf() of an empty object is "server||", a key
        // that stands for no session.
        if (parent.isEmpty() || keyOf(parent) != parentKey || s.released.contains(keyOf(row))) continue;
        // Being a worker depends on the parent link, not on the type. A child retyped to "Main" is
        // still listed, with that type, and a child without a known type is reported as "Worker".
        QJsonObject worker{{QStringLiteral("machine"), row.value(QStringLiteral("machine"))},
                           {QStringLiteral("cli"), row.value(QStringLiteral("cli"))},
                           {QStringLiteral("id"), row.value(QStringLiteral("id"))},
                           {QStringLiteral("type"), kTypes.contains(text(row, "type")) ? row.value(QStringLiteral("type"))
                                                                                       : QJsonValue(QStringLiteral("Worker"))},
                           {QStringLiteral("parent"), parent}};
        workers.append(worker);
    }
    return SimResponse::json(QJsonObject{
        {QStringLiteral("ok"), true},
        {QStringLiteral("parent"), QJsonObject{{QStringLiteral("machine"), machine.isEmpty() ? QStringLiteral("server") : machine},
                                               {QStringLiteral("cli"), cli},
                                               {QStringLiteral("id"), id}}},
        {QStringLiteral("workers"), workers}});
}

// Records a new type for an existing session. The row itself stays unchanged; servedSessions()
// shows the new type from then on.
SimResponse changeType(OrganizerState& s, const QJsonObject& body)
{
    if (!isText(body, "machine") || !isText(body, "cli") || !isText(body, "id") || !isText(body, "type"))
        return refused(QStringLiteral("machine, cli, id and type are required"));
    const QString type = text(body, "type");
    if (!kTypes.contains(type)) return refused(QStringLiteral("unknown session type %1").arg(type));
    const QString key = keyOf(body);
    bool known = false;
    for (const QJsonValue& v : std::as_const(s.sessions)) known = known || keyOf(v.toObject()) == key;
    // A missing session is refused with status 200, unlike the malformed requests above, which get
    // 400.
    if (!known) return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("No such session.")}});
    s.typeOverrides.insert(key, type);
    // Makes the session search rebuild its stored body and entity tag. Without it, clients would
    // go on getting 304 and never see the new type.
    ++s.servedRevision;
    return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true}});
}

// Finds a session's record in the tag list, or gives -1 if it has never had one.
qsizetype tagIndex(const OrganizerState& s, const QString& key)
{
    for (qsizetype i = 0; i < s.tags.size(); ++i)
        if (keyOf(s.tags.at(i).toObject()) == key) return i;
    return -1;
}

// Compares names exactly, including case, and looks at system tags as well as user tags.
bool hasTag(const QJsonObject& entry, const QString& name)
{
    for (const QJsonValue& t : entry.value(QStringLiteral("tags")).toArray())
        if (t.toObject().value(QStringLiteral("name")).toString() == name) return true;
    return false;
}

// Adds or removes one user tag and answers with the session's resulting tags. The request may name
// a session that has no tag record yet; one is then created, even by a removal.
SimResponse changeTag(OrganizerState& s, const QJsonObject& body, bool add)
{
    if (!isText(body, "machine") || !isText(body, "cli") || !isText(body, "id") || !isText(body, "tag"))
        return refused(QStringLiteral("machine, cli, id and tag are required"));
    // Trimming comes before the emptiness check, so a name made only of spaces is refused and "
    // docs " is stored as "docs".
    const QString tag = text(body, "tag").trimmed();
    if (tag.isEmpty()) return refused(QStringLiteral("A tag needs a name."));
    const QString key = keyOf(body);
    qsizetype index = tagIndex(s, key);
    QJsonObject entry = index >= 0 ? s.tags.at(index).toObject()
                                   : QJsonObject{{QStringLiteral("machine"), text(body, "machine")},
                                                 {QStringLiteral("cli"), text(body, "cli")},
                                                 {QStringLiteral("id"), text(body, "id")},
                                                 {QStringLiteral("tags"), QJsonArray{}}};
    QJsonArray tags = entry.value(QStringLiteral("tags")).toArray();
    if (add) {
        // Reserved names are refused only when adding; a removal leaves system tags in place by
        // itself.
        if (s.limits.value(QStringLiteral("system")).toArray().contains(QJsonValue(tag)))
            return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                                 {QStringLiteral("error"), QStringLiteral("That name is kept for the system.")},
                                                 {QStringLiteral("code"), QStringLiteral("reserved_tag")}},
                                     400);
        int userTags = 0;
        // System tags do not use up the limit. Three user tags and two system tags count as 3.
        for (const QJsonValue& t : std::as_const(tags)) userTags += t.toObject().value(QStringLiteral("system")).toBool() ? 0 : 1;
        // A tag already present skips the limit check, so adding it again succeeds without a
        // change even on a full session. With a limit of 5 and five user tags, a new name meets 5
        // >= 5 and is refused.
        if (!hasTag(entry, tag)) {
            if (userTags >= s.limits.value(QStringLiteral("maxUserTags")).toInt(5))
                return SimResponse::json(QJsonObject{{QStringLiteral("ok"), false},
                                                     {QStringLiteral("error"), QStringLiteral("A session can carry at most 5 tags.")},
                                                     {QStringLiteral("code"), QStringLiteral("too_many_tags")}},
                                         400);
            tags.append(QJsonObject{{QStringLiteral("name"), tag}, {QStringLiteral("system"), false}, {QStringLiteral("color"), QStringLiteral("slate")}});
        }
    } else {
        QJsonArray kept;
        for (const QJsonValue& t : std::as_const(tags)) {
            const QJsonObject o = t.toObject();
            // Both conditions are needed: a system tag with the same name is kept, and the request
            // is still answered with ok.
            if (o.value(QStringLiteral("name")).toString() == tag && !o.value(QStringLiteral("system")).toBool()) continue;
            kept.append(o);
        }
        tags = kept;
    }
    entry.insert(QStringLiteral("tags"), tags);
    if (index >= 0) s.tags.replace(index, entry);
    else s.tags.append(entry);
    return SimResponse::json(QJsonObject{
        {QStringLiteral("ok"), true},
        {QStringLiteral("session"), QJsonObject{{QStringLiteral("machine"), entry.value(QStringLiteral("machine"))},
                                                {QStringLiteral("cli"), entry.value(QStringLiteral("cli"))},
                                                {QStringLiteral("id"), entry.value(QStringLiteral("id"))},
                                                {QStringLiteral("tags"), tags}}}});
}

// Releases finished sessions chosen by parent, by an explicit list or as all workers. Sessions
// that are live or tagged "keep" are reported as skipped, with a reason. Releasing only adds keys
// to s.released, so the rows stay in the session list.
SimResponse cleanUp(OrganizerState& s, const QJsonObject& body)
{
    // Only a JSON true asks for a trial run; a missing or differently typed value performs the
    // release.
    const bool dryRun = body.value(QStringLiteral("dryRun")).toBool(false);
    const int targets = int(body.contains(QStringLiteral("parent"))) + int(body.contains(QStringLiteral("scope")))
                        + int(body.contains(QStringLiteral("sessions")));
    // Each bool counts as 0 or 1, so neither an empty request nor one with two targets gets past
    // this line.
    if (targets != 1) return refused(QStringLiteral("Name exactly one of parent, scope and sessions."));
    QSet<QString> chosen;
    std::optional<QString> parentKey;
    if (body.contains(QStringLiteral("parent"))) {
        const QJsonObject parent = body.value(QStringLiteral("parent")).toObject();
        if (!isText(parent, "cli") || !isText(parent, "id")) return refused(QStringLiteral("parent needs cli and id"));
        parentKey = keyOf(parent);
    } else if (body.contains(QStringLiteral("sessions"))) {
        for (const QJsonValue& v : body.value(QStringLiteral("sessions")).toArray()) chosen.insert(keyOf(v.toObject()));
    } else if (text(body, "scope") != QLatin1String("workers")) {
        return refused(QStringLiteral("unknown scope"));
    }
    QJsonArray selected;
    QJsonArray skipped;
    QStringList toRelease;
    for (const QJsonValue& v : servedSessions(s)) {
        const QJsonObject row = v.toObject();
        const QString key = keyOf(row);
        // A session released earlier appears in neither list, so repeating the same clean-up
        // reports nothing new for it.
        if (s.released.contains(key)) continue;
        const QJsonObject parent = row.value(QStringLiteral("parent")).toObject();
        bool inScope = false;
        // The presence of "sessions" is tested as well as its content: an empty list must select
        // nothing and not fall through to the choice of all workers. The last branch uses the
        // served type, so it follows changes made by changeType().
        if (parentKey) inScope = !parent.isEmpty() && keyOf(parent) == *parentKey;
        else if (!chosen.isEmpty() || body.contains(QStringLiteral("sessions"))) inScope = chosen.contains(key);
        else inScope = text(row, "type") == QLatin1String("Worker");
        if (!inScope) continue;
        const QJsonObject identity{{QStringLiteral("machine"), row.value(QStringLiteral("machine"))},
                                   {QStringLiteral("cli"), row.value(QStringLiteral("cli"))},
                                   {QStringLiteral("id"), row.value(QStringLiteral("id"))}};
        const qsizetype t = tagIndex(s, key);
        // This test comes before the tag test, so a live session tagged "keep" is reported as
        // "still_working".
        if (row.value(QStringLiteral("live")).toBool()) {
            QJsonObject skip = identity;
            skip.insert(QStringLiteral("reason"), QStringLiteral("still_working"));
            skipped.append(skip);
        } else if (t >= 0 && hasTag(s.tags.at(t).toObject(), QStringLiteral("keep"))) {
            QJsonObject skip = identity;
            skip.insert(QStringLiteral("reason"), QStringLiteral("keep"));
            skip.insert(QStringLiteral("detail"), QStringLiteral("Tagged keep"));
            skipped.append(skip);
        } else {
            QJsonObject item = identity;
            item.insert(QStringLiteral("title"), row.value(QStringLiteral("title")));
            item.insert(QStringLiteral("status"), QStringLiteral("finished"));
            item.insert(QStringLiteral("keep"), false);
            selected.append(item);
            // Keys are only collected here, so a trial run and a real one make the same selection
            // and differ just in what follows the loop.
            toRelease.append(key);
        }
    }
    QJsonObject answer{{QStringLiteral("ok"), true}, {QStringLiteral("skipped"), skipped}};
    if (dryRun) {
        // The answer uses "selected" for a trial run and "released" for a real one, with the same
        // items.
        answer.insert(QStringLiteral("selected"), selected);
    } else {
        for (const QString& key : std::as_const(toRelease)) s.released.insert(key);
        answer.insert(QStringLiteral("released"), selected);
        // One session gives "Released 1 finished worker."; zero or several take the plural
        // "workers".
        answer.insert(QStringLiteral("note"), QStringLiteral("Released %1 finished worker%2.")
                                                  .arg(selected.size())
                                                  .arg(selected.size() == 1 ? QString() : QStringLiteral("s")));
    }
    return SimResponse::json(answer);
}

} // namespace

// Takes effect only for installations made afterwards. A negative count is stored as zero, which
// turns generation off.
void setOrganizerDemoGeneratedSessions(int count, quint32 seed)
{
    g_generatedCount = std::max(0, count);
    g_generatedSeed = seed;
}

// Builds rows one after another from a seeded generator, so the same build gives the same rows for
// the same seed, and a smaller count gives the first rows of a larger one. Adding, removing or
// moving a random draw changes the values that follow it.
QJsonArray generatedDemoSessions(int count, quint32 seed)
{
    static const char* const machines[] = {"server", "workstation", "studio-mac", "build-box"};
    static const char* const machineNames[] = {"Home server", "Workstation", "Studio Mac mini", "Build box"};
    static const char* const clis[] = {"claude", "codex", "opencode", "gemini"};
    static const char* const cliNames[] = {"Claude Code", "Codex", "OpenCode", "Gemini"};
    static const char* const verbs[] = {"Fix", "Refactor", "Speed up", "Document", "Test", "Review", "Port", "Clean up"};
    static const char* const things[] = {"the sync engine", "the login page", "log shipping", "the CLI parser",
                                         "image uploads", "the rail", "search ranking", "backups"};
    QRandomGenerator random(seed);
    // A fixed date instead of the current time, because the times in the rows must not differ
    // between runs.
    const QDateTime base = QDateTime(QDate(2025, 3, 2), QTime(8, 0), Qt::UTC);
    QJsonArray rows;
    QString lastMain;
    int lastMainMachine = 0;
    int lastMainCli = 0;
    for (int i = 0; i < count; ++i) {
        const int m = int(random.bounded(4));
        const int c = int(random.bounded(4));
        const int kind = int(random.bounded(10)); // 0-6 main, 7-8 worker, 9 automation
        // Up to 43199 whole minutes, just under 30 days, before the base. A draw of 1440 gives
        // 2025-03-01 08:00 UTC.
        const QDateTime used = base.addSecs(-qint64(random.bounded(60 * 24 * 30)) * 60);
        // Machine 3, the build box, never has live sessions, and no number is drawn for it; on the
        // other machines about one in five is live.
        const bool live = m != 3 && random.bounded(5) == 0;
        // The row number alone makes the id unique, so a repeated random part does no harm. Row 7
        // with a random part of 255 gives "gen-0007-00ff".
        const QString id = QStringLiteral("gen-%1-%2").arg(i, 4, 10, QLatin1Char('0')).arg(random.generate() % 0xFFFF, 4, 16, QLatin1Char('0'));
        QJsonObject row{{QStringLiteral("machine"), QLatin1String(machines[m])},
                        {QStringLiteral("machineName"), QLatin1String(machineNames[m])},
                        {QStringLiteral("cli"), QLatin1String(clis[c])},
                        {QStringLiteral("cliName"), QLatin1String(cliNames[c])},
                        {QStringLiteral("id"), id},
                        {QStringLiteral("title"), QStringLiteral("%1 %2").arg(QLatin1String(verbs[random.bounded(8)]),
                                                                               QLatin1String(things[random.bounded(8)]))},
                        {QStringLiteral("live"), live},
                        {QStringLiteral("resumable"), true},
                        {QStringLiteral("local"), m == 1},
                        {QStringLiteral("attached"), false},
                        {QStringLiteral("cwd"), QStringLiteral("/work/%1").arg(id)},
                        {QStringLiteral("created"), used.addSecs(-3600).toString(Qt::ISODate)},
                        {QStringLiteral("modified"), used.toString(Qt::ISODate)},
                        {QStringLiteral("lastUsedAt"), used.toString(Qt::ISODate)}};
        // The second condition makes the first row a main session whatever was drawn, so each
        // worker below has an earlier row as its parent.
        if (kind <= 6 || lastMain.isEmpty()) {
            row.insert(QStringLiteral("type"), QStringLiteral("Main"));
            lastMain = id;
            lastMainMachine = m;
            lastMainCli = c;
        } else if (kind <= 8) {
            row.insert(QStringLiteral("type"), QStringLiteral("Worker"));
            // The parent is the latest main session, which may be on another machine or use
            // another cli than the worker.
            row.insert(QStringLiteral("parent"), QJsonObject{{QStringLiteral("machine"), QLatin1String(machines[lastMainMachine])},
                                                             {QStringLiteral("cli"), QLatin1String(clis[lastMainCli])},
                                                             {QStringLiteral("id"), lastMain}});
        } else {
            row.insert(QStringLiteral("type"), QStringLiteral("Automation"));
        }
        if (live)
            row.insert(QStringLiteral("activity"), QJsonObject{{QStringLiteral("state"), random.bounded(2) ? QStringLiteral("working") : QStringLiteral("idle")}});
        rows.append(row);
    }
    return rows;
}

// Loads the state and registers the routes. Each handler holds the shared state, which therefore
// outlives this call.
void installOrganizerDemo(HomeServer& server, const SignedInGuard& signedIn)
{
    auto state = std::make_shared<OrganizerState>();
    const QJsonObject organization = DemoFleet::fixture(QStringLiteral("organizer/session-organization"));
    state->entries = organization.value(QStringLiteral("entries")).toArray();
    const QJsonObject tags = DemoFleet::fixture(QStringLiteral("organizer/session-tags"));
    state->tags = tags.value(QStringLiteral("tags")).toArray();
    state->limits = tags.value(QStringLiteral("limits")).toObject();
    const QJsonObject search = DemoFleet::fixture(QStringLiteral("session-search"));
    state->sessions = search.value(QStringLiteral("sessions")).toArray();
    const QJsonArray generated = generatedDemoSessions(g_generatedCount, g_generatedSeed);
    for (const QJsonValue& row : generated) state->sessions.append(row);
    // Every 17th generated session gets an organisation entry, pinned and unpinned in turn: rows
    // 0, 34 and 68 are pinned, rows 17, 51 and 85 are not. For 100 rows that makes six entries,
    // three of them pinned.
    for (qsizetype i = 0; i < generated.size(); i += 17) {
        const QJsonObject row = generated.at(i).toObject();
        state->entries.append(QJsonObject{{QStringLiteral("machine"), row.value(QStringLiteral("machine"))},
                                          {QStringLiteral("cli"), row.value(QStringLiteral("cli"))},
                                          {QStringLiteral("id"), row.value(QStringLiteral("id"))},
                                          {QStringLiteral("kind"), QStringLiteral("conversation")},
                                          {QStringLiteral("pinned"), (i / 17) % 2 == 0},
                                          {QStringLiteral("pinnedAt"), row.value(QStringLiteral("lastUsedAt"))}});
    }

    const QString organizationPath = QStringLiteral("/api/home/session-organization");
    server.route("GET", organizationPath, signedIn([state](const SimRequest&) { return organizationAnswer(*state); }));
    server.route("POST", organizationPath, signedIn([state](const SimRequest& request) {
                     const QJsonValue body = request.json();
                     if (!body.isObject()) return refused(QStringLiteral("Expected a JSON object"));
                     const QJsonObject o = body.toObject();
                     // Must be handled before organizationAction(), which requires a cli and an id
                     // that a reorder request does not carry at its top level.
                     if (text(o, "action") == QLatin1String("reorder-pins")) return reorderPins(*state, o);
                     return organizationAction(*state, o);
                 }));

    server.route("GET", QStringLiteral("/api/home/sessions/workers"),
                 signedIn([state](const SimRequest& request) { return workersOf(*state, request); }));
    server.route("POST", QStringLiteral("/api/home/sessions/type"), signedIn([state](const SimRequest& request) {
                     if (!request.json().isObject()) return refused(QStringLiteral("Expected a JSON object"));
                     return changeType(*state, request.json().toObject());
                 }));

    const QString tagsPath = QStringLiteral("/api/home/session-tags");
    server.route("GET", tagsPath, signedIn([state](const SimRequest&) {
                     return SimResponse::json(QJsonObject{{QStringLiteral("ok"), true},
                                                          {QStringLiteral("tags"), state->tags},
                                                          {QStringLiteral("limits"), state->limits}});
                 }));
    server.route("POST", tagsPath, signedIn([state](const SimRequest& request) {
                     if (!request.json().isObject()) return refused(QStringLiteral("Expected a JSON object"));
                     const QJsonObject body = request.json().toObject();
                     const QString action = text(body, "action");
                     if (action == QLatin1String("add")) return changeTag(*state, body, true);
                     if (action == QLatin1String("remove")) return changeTag(*state, body, false);
                     if (action == QLatin1String("cleanup")) return cleanUp(*state, body);
                     return refused(QStringLiteral("unknown action %1").arg(action));
                 }));

    if (g_generatedCount > 0) {
        // The session search then serves the fixture rows and the generated
        // ones. Its entity tag names the rows, not the answer's time: an
        // unchanged list answers 304 to a client that sends the tag back, so
        // a reload of thousands of rows sends (and decodes) nothing; "&refresh=1"
        // always gets a full answer. The body and its tag are made again only
        // after a change to what is served.
        struct Served {
            // Empty until the first request, which makes the comparison with any revision fail and
            // so forces the first build.
            std::optional<quint64> revision;
            QJsonObject body;
            QByteArray tag;
        };
        auto served = std::make_shared<Served>();
        server.route("GET", QStringLiteral("/api/home/session-search"),
                     signedIn([state, search, served](const SimRequest& request) {
                         // Releases do not raise the revision, and need not: they change the
                         // workers list and later clean-ups, not the rows served here.
                         if (served->revision != state->servedRevision) {
                             // Starting from the fixture keeps its other fields; only the session
                             // list is replaced.
                             served->body = search;
                             served->body.insert(QStringLiteral("sessions"), servedSessions(*state));
                             // The first 16 hex digits of the hash, inside the double quotes that
                             // an entity tag requires. Equal bodies always give equal text to
                             // hash.
                             served->tag = '"' +
                                 QCryptographicHash::hash(QJsonDocument(served->body).toJson(QJsonDocument::Compact),
                                                          QCryptographicHash::Sha1)
                                     .toHex()
                                     .left(16) +
                                 '"';
                             served->revision = state->servedRevision;
                         }
                         const bool refresh = request.queryValue(QStringLiteral("refresh")) == QLatin1String("1");
                         // The header is compared as a whole, so only a single tag in exactly the
                         // form sent out is recognised; anything else gets the full answer.
                         if (!refresh && request.header("if-none-match").trimmed() == served->tag)
                             return SimResponse::empty(304).withHeader("ETag", served->tag);
                         // The time goes into a copy. Written into the stored body, it would stay
                         // there and no longer match what the tag was made from.
                         QJsonObject body = served->body;
                         body.insert(QStringLiteral("generatedAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
                         return SimResponse::json(body).withHeader("ETag", served->tag);
                     }));
    }
}

} // namespace tolvane::homesim
