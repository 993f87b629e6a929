/*
 * Decodes, encodes and queries one session row. Both JSON forms pass through readNode, which fills
 * the row member by member, then checks that the required ones were seen and gives a live row
 * without an activity the unknown one. Times stay as sent; the activity seconds are derived from
 * them on first use and cached, so a change to the time of last use must drop the cache. Dates,
 * sort values and relative texts are built on those seconds, while search and display read the
 * plain fields.
 */
#include "TolvaneKit/models/sessions/FleetSearchSession.h"

#include "TolvaneKit/core/JsonBytes.h"
#include "TolvaneKit/models/sessions/RelativeTimeText.h"
#include "TolvaneKit/models/sessions/SessionDateParser.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

#include <QtCore/QJsonArray>
#include <QtCore/QLocale>

#include <cmath>
#include <limits>

namespace tolvane {

namespace {

/// A JSON number as text in its shortest round-trip form, whole values with
/// ".0" (1234 -> "1234.0"); exponent form for very large or small values.
QString numberText(double d)
{
    // The magnitude makes negative numbers follow the same limits. Zero is exempt from the lower
    // one, so it takes the plain form and becomes "0.0".
    const double magnitude = std::fabs(d);
    if (magnitude >= 1e16 || (magnitude != 0 && magnitude < 1e-4))
        return QString::number(d, 'e', QLocale::FloatingPointShortest);
    QString text = QString::number(d, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) text.append(QStringLiteral(".0"));
    return text;
}

/// A timestamp member: text as sent, a finite number kept as a number,
/// anything else none.
template <class Node> SessionTimestamp timestamp(Node& v)
{
    // Text is tried first, so a time sent as text is never reformatted. A number that is not
    // finite falls through to an empty timestamp.
    if (const std::optional<QString> text = v.lenientText()) return SessionTimestamp(text);
    if (const std::optional<double> d = v.anyNumber(); d && std::isfinite(*d)) return SessionTimestamp::number(*d);
    return SessionTimestamp();
}

/// Tags: a list of texts or of objects with a text "name"; other elements are
/// skipped. Anything but a list gives none.
template <class Node> std::optional<QStringList> tagNames(Node& v)
{
    if (v.kind() != json::NodeKind::list) return std::nullopt;
    // Tag names recur across rows: read as repeated texts.
    QStringList names;
    v.elements(
        [&](Node& e) {
            if (e.kind() == json::NodeKind::text) names.append(e.repeatedText());
            else if (e.kind() == json::NodeKind::object) {
                // The name is held until the object's members are all walked, so an object adds at
                // most one tag, and none when it has no text name.
                std::optional<QString> name;
                e.members([&](const json::Key& key, Node& m) {
                    if (key == QLatin1StringView("name") && m.kind() == json::NodeKind::text) name = m.repeatedText();
                });
                if (name) names.append(*name);
            }
        },
        [&](qsizetype count) { names.reserve(count); });
    // An empty list comes back as an empty list, not as none; toJson keeps the difference by
    // writing "tags" only when a list is present.
    return names;
}

template <class T, class Node> std::optional<T> annotation(Node& v)
{
    return json::tolerant<std::optional<T>>(v, std::nullopt);
}

/// A machine or CLI key: no "|" (the key path is made only for the error).
template <class Node> void checkKeyPart(const QString& value, Node& v)
{
    // The identity key joins its parts with "|". Machine "a|b" with CLI "c" would give the same
    // key as machine "a" with CLI "b|c", so two sessions could be taken for one. The id comes last
    // and needs no such check.
    if (!SessionKeys::isUsableKeyPart(value)) SessionKeys::checkKeyPart(value, v.path().toString());
}

bool isHex(QChar c)
{
    // Only ASCII digits and letters count; QChar::isDigit would also accept the digits of other
    // scripts.
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

} // namespace

// Takes the fields as given: unlike readNode, it neither checks the machine and CLI for "|" nor
// adds an activity to a live row. The activity seconds start out unknown.
FleetSearchSession::FleetSearchSession(Fields f)
    : machine(std::move(f.machine))
    , machineName(std::move(f.machineName))
    , cli(std::move(f.cli))
    , cliName(std::move(f.cliName))
    , sessionID(std::move(f.sessionID))
    , title(std::move(f.title))
    , live(f.live)
    , resumable(f.resumable)
    , local(f.local)
    , attached(f.attached)
    , cwd(std::move(f.cwd))
    , modified(std::move(f.modified))
    , tags(std::move(f.tags))
    , type(f.type)
    , parent(std::move(f.parent))
    , workers(f.workers)
    , resumeOnRestart(std::move(f.resumeOnRestart))
    , handoff(std::move(f.handoff))
    , activity(std::move(f.activity))
    , restart(std::move(f.restart))
    , rudez(std::move(f.rudez))
    , m_created(std::move(f.created))
    , m_lastUsedAt(std::move(f.lastUsedAt))
{
}

SessionTimestamp SessionTimestamp::number(double value)
{
    SessionTimestamp t;
    t.m_number = value;
    return t;
}

std::optional<QString> SessionTimestamp::text() const
{
    // At most one of the two members is set, since the constructor fills only the text and
    // number() only the number. The text is built anew on each call, which spares the formatting
    // while a list is decoded.
    if (m_number) return numberText(*m_number);
    return m_text;
}

std::optional<double> FleetSearchSession::cachedActivitySeconds() const
{
    // The creation time is used not only when the time of last use is absent but also when it
    // cannot be parsed; `modified` is not consulted. A result of none is cached as well, so
    // unreadable times are not parsed again.
    return m_cachedActivitySeconds.get([this] {
        std::optional<double> seconds = SessionDateParser::seconds(m_lastUsedAt);
        if (!seconds) seconds = SessionDateParser::seconds(m_created.text());
        return seconds;
    });
}

void FleetSearchSession::setLastUsedAt(std::optional<QString> lastUsedAt)
{
    // The text is an ordinary member, not an atomic one, so no other thread may read this row
    // during the call. Without the reset below, the seconds of the old text would live on.
    m_lastUsedAt = std::move(lastUsedAt);
    recomputeActivitySeconds();
}

void FleetSearchSession::recomputeActivitySeconds()
{
    // Only forgets the cached result; the next cachedActivitySeconds call does the work.
    m_cachedActivitySeconds.reset();
}

FleetSearchSession FleetSearchSession::fromJson(const QJsonValue& value, const QString& path)
{
    return json::readValueNode<FleetSearchSession>(value, json::Path(path));
}

// Members may come in any order, so nothing in the walk relies on another member having been read.
// Whatever depends on several members is settled after it: first the required ones, then the
// activity of a live row. Keys not listed are passed over.
template <class Node> FleetSearchSession FleetSearchSession::readNode(Node& node)
{
    using L = QLatin1StringView;
    // Read straight into the row (no field set moved into it afterwards).
    FleetSearchSession row;
    // One bit for each required member, set once its value has been read.
    enum : unsigned { kMachine = 1, kMachineName = 2, kCli = 4, kCliName = 8, kID = 16, kTitle = 32, kLive = 64,
                      kResumable = 128, kLocal = 256, kAttached = 512, kCwd = 1024 };
    unsigned seen = 0;
    // Machine and CLI keys and names recur across the rows of a list: read as repeated texts.
    node.members([&](const json::Key& key, Node& v) {
        if (key == L("machine")) {
            // Present; a value that is not text (null too) gives the empty id.
            row.machine = MachineID(v.kind() == json::NodeKind::text ? v.repeatedText() : QString());
            checkKeyPart(row.machine.rawValue, v);
            seen |= kMachine;
        }
        else if (key == L("machineName")) {
            json::requirePresent(v);
            row.machineName = v.repeatedText();
            seen |= kMachineName;
        }
        else if (key == L("cli")) {
            json::requirePresent(v);
            row.cli = CLIKind(v.repeatedText());
            checkKeyPart(row.cli.rawValue, v);
            seen |= kCli;
        }
        else if (key == L("cliName")) {
            json::requirePresent(v);
            row.cliName = v.repeatedText();
            seen |= kCliName;
        }
        else if (key == L("id")) { row.sessionID = json::required<QString>(v); seen |= kID; }
        else if (key == L("title")) { row.title = json::required<QString>(v); seen |= kTitle; }
        else if (key == L("live")) { row.live = json::required<bool>(v); seen |= kLive; }
        else if (key == L("resumable")) { row.resumable = json::required<bool>(v); seen |= kResumable; }
        else if (key == L("local")) { row.local = json::required<bool>(v); seen |= kLocal; }
        else if (key == L("attached")) { row.attached = json::required<bool>(v); seen |= kAttached; }
        else if (key == L("cwd")) { row.cwd = json::required<QString>(v); seen |= kCwd; }
        else if (key == L("tags")) row.tags = tagNames(v);
        else if (key == L("created")) row.m_created = timestamp(v);
        else if (key == L("modified")) row.modified = timestamp(v).text();
        else if (key == L("lastUsedAt")) row.m_lastUsedAt = timestamp(v).text();
        else if (key == L("type")) {
            // A type that is not text is passed over and leaves the row without one, instead of
            // failing it.
            if (v.kind() == json::NodeKind::text) row.type = SessionTypes::fromString(v.repeatedText());
        }
        else if (key == L("parent")) row.parent = annotation<ParentSessionReference>(v);
        else if (key == L("workers")) row.workers = annotation<SessionWorkerCounts>(v);
        else if (key == L("resumeOnRestart")) row.resumeOnRestart = annotation<SessionResumeOnRestart>(v);
        else if (key == L("handoff")) row.handoff = annotation<SessionHandoffAnnotation>(v);
        else if (key == L("activity")) row.activity = annotation<SessionActivity>(v);
        else if (key == L("restart")) row.restart = annotation<SessionRestartStatus>(v);
        else if (key == L("rudez")) row.rudez = annotation<SessionRudezSummary>(v);
    });
    // 2047 is the sum of the eleven flags, 1 to 1024; a row lacking only "cwd" ends at 1023. A new
    // required member needs its own flag, a higher sum here and an entry in the table below.
    if (seen != 2047u) {
        static const std::pair<unsigned, const char*> required[] = {
            {kMachine, "machine"}, {kMachineName, "machineName"}, {kCli, "cli"}, {kCliName, "cliName"},
            {kID, "id"}, {kTitle, "title"}, {kLive, "live"}, {kResumable, "resumable"}, {kLocal, "local"},
            {kAttached, "attached"}, {kCwd, "cwd"}};
        // Goes by the table's order, not by the order in which the members arrived.
        for (const auto& [bit, key] : required)
            if (!(seen & bit)) node.absent(QLatin1StringView(key), [](Node& missing) { json::requirePresent(missing); });
    }
    // Has to wait for the end of the walk, because "live" may come after "activity". It also
    // covers an activity that was sent but could not be read. The added value is part of the row,
    // so toJson writes it too.
    if (!row.activity && row.live) row.activity = SessionActivity::unknownActivity();
    return row;
}

// The template's body is in this source file, so each node type used elsewhere must be
// instantiated here or the program will not link.
template FleetSearchSession FleetSearchSession::readNode<json::ValueNode>(json::ValueNode&);
template FleetSearchSession FleetSearchSession::readNode<json::BytesNode>(json::BytesNode&);

QJsonObject FleetSearchSession::toJson() const
{
    json::ObjectWriter w;
    w.set(QStringLiteral("machine"), machine.toJson());
    w.set(QStringLiteral("machineName"), machineName);
    w.set(QStringLiteral("cli"), cli.toJson());
    w.set(QStringLiteral("cliName"), cliName);
    w.set(QStringLiteral("id"), sessionID);
    w.set(QStringLiteral("title"), title);
    w.set(QStringLiteral("live"), QJsonValue(live));
    w.set(QStringLiteral("resumable"), QJsonValue(resumable));
    w.set(QStringLiteral("local"), QJsonValue(local));
    w.set(QStringLiteral("attached"), QJsonValue(attached));
    w.set(QStringLiteral("cwd"), cwd);
    if (tags) w.set(QStringLiteral("tags"), QJsonArray::fromStringList(*tags));
    // Written as text even if it was read as a number: 1234 goes out as "1234.0". Reading that
    // back gives an equal row, since timestamps compare by their text.
    w.setOptional(QStringLiteral("created"), created());
    w.setOptional(QStringLiteral("modified"), modified);
    w.setOptional(QStringLiteral("lastUsedAt"), m_lastUsedAt);
    if (type) w.set(QStringLiteral("type"), SessionTypes::toString(*type));
    w.setOptional(QStringLiteral("parent"), parent);
    w.setOptional(QStringLiteral("workers"), workers);
    w.setOptional(QStringLiteral("resumeOnRestart"), resumeOnRestart.toOptional());
    w.setOptional(QStringLiteral("handoff"), handoff.toOptional());
    w.setOptional(QStringLiteral("activity"), activity);
    w.setOptional(QStringLiteral("restart"), restart);
    w.setOptional(QStringLiteral("rudez"), rudez.toOptional());
    return w.toObject();
}

SessionTagIdentity FleetSearchSession::tagIdentity() const
{
    return SessionTagIdentity{machine.rawValue, cli.rawValue, sessionID};
}

QString FleetSearchSession::id() const
{
    return SessionKeys::identityKey(machine, cli, sessionID);
}

bool FleetSearchSession::isUuidText(const QString& text)
{
    // Tested first so that the indexes below stay in range. The hyphens follow from the group
    // lengths: 8, then 8 + 1 + 4 = 13, then 18 and 23. A UUID in braces has 38 characters and is
    // refused.
    if (text.size() != 36) return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != QLatin1Char('-') : !isHex(text[i])) return false;
    }
    return true;
}

QString FleetSearchSession::displayTitle() const
{
    // Any UUID is replaced, not just the row's own id. A title of blanks only is not empty and is
    // shown as it is.
    if (!title.isEmpty() && title != sessionID && !isUuidText(title)) return title;
    return SessionKeys::untitledTitle(cli);
}

FleetSearchSession FleetSearchSession::ended() const
{
    // Works on a copy, so the row itself stays live. Fields not cleared below, such as resumable,
    // tags and restart, carry over.
    FleetSearchSession copy = *this;
    copy.live = false;
    copy.local = false;
    copy.attached = false;
    copy.activity.reset();
    // The times are unchanged, so the seconds will come out the same when next asked for.
    copy.recomputeActivitySeconds();
    return copy;
}

MergedSession FleetSearchSession::mergedSession() const
{
    MergedSession m;
    // The name is CLI key, hyphen, session id: "abc" and "42" give "abc-42". Rows that are not
    // live and opencode rows keep the default.
    if (live && cli != CLIKind::opencode()) m.tmuxName = cli.rawValue + QLatin1Char('-') + sessionID;
    m.cli = cli;
    m.sessionID = sessionID;
    m.title = title;
    m.attached = attached;
    // Falls back to `modified`, unlike the activity seconds, which start from the time of last
    // use. If neither can be parsed, the distant past stands in below.
    std::optional<double> createdSeconds = SessionDateParser::seconds(m_created.text());
    if (!createdSeconds) createdSeconds = SessionDateParser::seconds(modified);
    // A time outside the 64-bit range of whole seconds counts as no time.
    const std::optional<qint64> whole = createdSeconds ? json::toInt64(*createdSeconds, false) : std::nullopt;
    m.created = whole.value_or(SessionDateParser::distantPastSeconds);
    m.machine = machine.homeMachine();
    m.local = local;
    return m;
}

std::optional<SessionActivity> FleetSearchSession::liveActivity() const
{
    if (!live) return std::nullopt;
    // readNode fills in a missing activity, but a row built from Fields or changed in place may
    // still be live without one.
    return activity ? *activity : SessionActivity::unknownActivity();
}

bool FleetSearchSession::matches(const QString& query, FleetSearchScope scope) const
{
    return matchesTrimmed(query.trimmed(), scope);
}

bool FleetSearchSession::matchesTrimmed(const QString& q, FleetSearchScope scope) const
{
    // The scope `all` passes both tests. They come before the query, so an empty query admits
    // every row of the scope and no other.
    if (scope == FleetSearchScope::live && !live) return false;
    if (scope == FleetSearchScope::notLive && live) return false;
    if (q.isEmpty()) return true;
    constexpr Qt::CaseSensitivity ci = Qt::CaseInsensitive;
    // The query is looked for as one piece within a single field: "foo bar" does not match a row
    // with "foo" in its title and "bar" in its folder.
    if (title.contains(q, ci) || cli.rawValue.contains(q, ci) || cliName.contains(q, ci) || machine.rawValue.contains(q, ci) ||
        machineName.contains(q, ci) || sessionID.contains(q, ci) || cwd.contains(q, ci))
        return true;
    if (tags)
        for (const QString& tag : *tags)
            if (tag.contains(q, ci)) return true;
    return false;
}

std::optional<QDateTime> FleetSearchSession::parsedActivityDate() const
{
    const std::optional<double> seconds = cachedActivitySeconds();
    if (!seconds) return std::nullopt;
    return SessionDateParser::dateFromSeconds(*seconds);
}

QDateTime FleetSearchSession::activityDate() const
{
    // The distant past doubles as the mark for "no time", which relativeTime compares against to
    // return an empty text.
    return parsedActivityDate().value_or(SessionDateParser::distantPast());
}

double FleetSearchSession::activityTimestamp() const
{
    // Minus infinity compares below every finite time, so rows without a time gather at one end
    // when sorted by this value.
    return cachedActivitySeconds().value_or(-std::numeric_limits<double>::infinity());
}

QString FleetSearchSession::relativeTime(const QDateTime& now) const
{
    return relativeTime(activityDate(), now);
}

QString FleetSearchSession::relativeTime() const
{
    return relativeTime(QDateTime::currentDateTimeUtc());
}

QString FleetSearchSession::relativeTime(const QDateTime& date, const QDateTime& reference)
{
    if (date == SessionDateParser::distantPast()) return QString();
    QString text = RelativeTimeText::abbreviated(date, reference);
    if (text.endsWith(QLatin1String(" ago"))) text.chop(4);
    return text;
}

// Equal rows must hash alike, so the creation time goes in as text, the form its equality uses:
// the number 1234 and the text "1234.0" are equal. The activity seconds are not compared by
// equality but may be hashed, because they follow from the times. Hashing a row works them out if
// they are not yet known.
size_t qHash(const FleetSearchSession& s, size_t seed)
{
    seed = ValueHash::combine(seed, s.machine, s.machineName, s.cli, s.cliName, s.sessionID, s.title, s.live,
                              s.resumable, s.local, s.attached, s.cwd, s.created(), s.modified, s.lastUsedAt());
    seed = ValueHash::combine(seed, s.cachedActivitySeconds(), s.tags, s.type, s.parent, s.workers,
                              s.resumeOnRestart, s.handoff);
    return ValueHash::combine(seed, s.activity, s.restart, s.rudez);
}

} // namespace tolvane
