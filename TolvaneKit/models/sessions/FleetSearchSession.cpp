#include "TolvaneKit/models/sessions/FleetSearchSession.h"

#include "TolvaneKit/core/Json.h"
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
    const double magnitude = std::fabs(d);
    if (magnitude >= 1e16 || (magnitude != 0 && magnitude < 1e-4))
        return QString::number(d, 'e', QLocale::FloatingPointShortest);
    QString text = QString::number(d, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.'))) text.append(QStringLiteral(".0"));
    return text;
}

/// A timestamp member: text as sent, a number as its text, anything else none.
std::optional<QString> timestampText(const json::ObjectReader& r, QStringView key)
{
    const QJsonValue v = r.raw(key);
    if (v.isString()) return v.toString();
    if (v.isDouble() && std::isfinite(v.toDouble())) return numberText(v.toDouble());
    return std::nullopt;
}

/// Tags: a list of texts or of objects with a text "name"; other elements are
/// skipped. Anything but a list gives none.
std::optional<QStringList> tagNames(const QJsonValue& v)
{
    if (!v.isArray()) return std::nullopt;
    const QJsonArray array = v.toArray();
    QStringList names;
    names.reserve(array.size());
    for (const QJsonValue& e : array) {
        if (e.isString()) names.append(e.toString());
        else if (e.isObject()) {
            const QJsonValue name = e.toObject().value(QLatin1String("name"));
            if (name.isString()) names.append(name.toString());
        }
    }
    return names;
}

template <class T> std::optional<T> annotation(const json::ObjectReader& r, QStringView key)
{
    return r.tolerant<std::optional<T>>(key, std::nullopt);
}

bool isHex(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

} // namespace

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
    recomputeActivitySeconds();
}

void FleetSearchSession::setLastUsedAt(std::optional<QString> lastUsedAt)
{
    m_lastUsedAt = std::move(lastUsedAt);
    recomputeActivitySeconds();
}

void FleetSearchSession::recomputeActivitySeconds()
{
    m_cachedActivitySeconds = SessionDateParser::seconds(m_lastUsedAt);
    if (!m_cachedActivitySeconds) m_cachedActivitySeconds = SessionDateParser::seconds(m_created);
}

FleetSearchSession FleetSearchSession::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    Fields f;
    f.machine = SessionKeys::requiredMachine(r, u"machine");
    f.machineName = r.required<QString>(u"machineName");
    f.cli = SessionKeys::requiredCli(r, u"cli");
    f.cliName = r.required<QString>(u"cliName");
    f.sessionID = r.required<QString>(u"id");
    f.title = r.required<QString>(u"title");
    f.live = r.required<bool>(u"live");
    f.resumable = r.required<bool>(u"resumable");
    f.local = r.required<bool>(u"local");
    f.attached = r.required<bool>(u"attached");
    f.cwd = r.required<QString>(u"cwd");
    f.tags = tagNames(r.raw(u"tags"));
    f.created = timestampText(r, u"created");
    f.modified = timestampText(r, u"modified");
    f.lastUsedAt = timestampText(r, u"lastUsedAt");
    f.type = SessionTypes::tolerant(r, u"type");
    f.parent = annotation<ParentSessionReference>(r, u"parent");
    f.workers = annotation<SessionWorkerCounts>(r, u"workers");
    f.resumeOnRestart = annotation<SessionResumeOnRestart>(r, u"resumeOnRestart");
    f.handoff = annotation<SessionHandoffAnnotation>(r, u"handoff");
    f.activity = annotation<SessionActivity>(r, u"activity");
    if (!f.activity && f.live) f.activity = SessionActivity::unknownActivity();
    f.restart = annotation<SessionRestartStatus>(r, u"restart");
    f.rudez = annotation<SessionRudezSummary>(r, u"rudez");
    return FleetSearchSession(std::move(f));
}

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
    w.setOptional(QStringLiteral("created"), m_created);
    w.setOptional(QStringLiteral("modified"), modified);
    w.setOptional(QStringLiteral("lastUsedAt"), m_lastUsedAt);
    if (type) w.set(QStringLiteral("type"), SessionTypes::toString(*type));
    w.setOptional(QStringLiteral("parent"), parent);
    w.setOptional(QStringLiteral("workers"), workers);
    w.setOptional(QStringLiteral("resumeOnRestart"), resumeOnRestart);
    w.setOptional(QStringLiteral("handoff"), handoff);
    w.setOptional(QStringLiteral("activity"), activity);
    w.setOptional(QStringLiteral("restart"), restart);
    w.setOptional(QStringLiteral("rudez"), rudez);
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
    if (text.size() != 36) return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != QLatin1Char('-') : !isHex(text[i])) return false;
    }
    return true;
}

QString FleetSearchSession::displayTitle() const
{
    if (!title.isEmpty() && title != sessionID && !isUuidText(title)) return title;
    return SessionKeys::untitledTitle(cli);
}

FleetSearchSession FleetSearchSession::ended() const
{
    FleetSearchSession copy = *this;
    copy.live = false;
    copy.local = false;
    copy.attached = false;
    copy.activity.reset();
    copy.recomputeActivitySeconds();
    return copy;
}

MergedSession FleetSearchSession::mergedSession() const
{
    MergedSession m;
    if (live && cli != CLIKind::opencode()) m.tmuxName = cli.rawValue + QLatin1Char('-') + sessionID;
    m.cli = cli;
    m.sessionID = sessionID;
    m.title = title;
    m.attached = attached;
    std::optional<double> createdSeconds = SessionDateParser::seconds(m_created);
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
    return activity ? *activity : SessionActivity::unknownActivity();
}

bool FleetSearchSession::matches(const QString& query, FleetSearchScope scope) const
{
    return matchesTrimmed(query.trimmed(), scope);
}

bool FleetSearchSession::matchesTrimmed(const QString& q, FleetSearchScope scope) const
{
    if (scope == FleetSearchScope::live && !live) return false;
    if (scope == FleetSearchScope::notLive && live) return false;
    if (q.isEmpty()) return true;
    constexpr Qt::CaseSensitivity ci = Qt::CaseInsensitive;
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
    if (!m_cachedActivitySeconds) return std::nullopt;
    return SessionDateParser::dateFromSeconds(*m_cachedActivitySeconds);
}

QDateTime FleetSearchSession::activityDate() const
{
    return parsedActivityDate().value_or(SessionDateParser::distantPast());
}

double FleetSearchSession::activityTimestamp() const
{
    return m_cachedActivitySeconds.value_or(-std::numeric_limits<double>::infinity());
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

size_t qHash(const FleetSearchSession& s, size_t seed)
{
    seed = ValueHash::combine(seed, s.machine, s.machineName, s.cli, s.cliName, s.sessionID, s.title, s.live,
                              s.resumable, s.local, s.attached, s.cwd, s.created(), s.modified, s.lastUsedAt());
    seed = ValueHash::combine(seed, s.cachedActivitySeconds(), s.tags, s.type, s.parent, s.workers,
                              s.resumeOnRestart, s.handoff);
    return ValueHash::combine(seed, s.activity, s.restart, s.rudez);
}

} // namespace tolvane
