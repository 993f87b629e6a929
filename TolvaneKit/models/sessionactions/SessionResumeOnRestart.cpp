/*
 * Carries a session's resume-on-restart record to and from JSON and words it for two places, the
 * badge and the line in the list. Both texts switch on `state`, with a missing state treated as
 * `unknown`. For the states that need no special wording, stateText() reuses badgeText() and cuts
 * off its opening phrase. Times go through clock(), whose strict parser gives none for a text it
 * can't read, so a bad timestamp only drops the time from the wording.
 */
#include "TolvaneKit/models/sessionactions/SessionResumeOnRestart.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/ValueHash.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

namespace tolvane {

SessionResumeOnRestart SessionResumeOnRestart::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    SessionResumeOnRestart s;
    s.machine = r.optional<QString>(u"machine");
    s.cli = r.optional<QString>(u"cli");
    s.id = r.optional<QString>(u"id");
    s.title = r.optional<QString>(u"title");
    s.cwd = r.optional<QString>(u"cwd");
    s.since = r.optional<QString>(u"since");
    s.enabled = r.optional<bool>(u"enabled");
    s.supported = r.optional<bool>(u"supported");
    // Read raw because optional<QString> would fail the whole record on a wrong type; here a
    // number becomes `unknown`. An absent key leaves `state` unset, and toJson() then omits it.
    if (r.has(u"state")) {
        const QJsonValue v = r.raw(u"state");
        s.state = v.isString() ? ResumeOnRestartStates::fromString(v.toString()) : ResumeOnRestartState::unknown;
    }
    s.paused = r.optional<bool>(u"paused");
    s.pausedReason = r.optional<QString>(u"pausedReason");
    s.pausedAt = r.optional<QString>(u"pausedAt");
    s.lastResumedAt = r.optional<QString>(u"lastResumedAt");
    s.lastError = r.optional<QString>(u"lastError");
    s.attemptsThisBoot = r.optional<qint64>(u"attemptsThisBoot");
    return s;
}

QJsonObject SessionResumeOnRestart::toJson() const
{
    json::ObjectWriter w;
    w.setOptional(QStringLiteral("machine"), machine);
    w.setOptional(QStringLiteral("cli"), cli);
    w.setOptional(QStringLiteral("id"), id);
    w.setOptional(QStringLiteral("title"), title);
    w.setOptional(QStringLiteral("cwd"), cwd);
    w.setOptional(QStringLiteral("since"), since);
    w.setOptional(QStringLiteral("enabled"), enabled);
    w.setOptional(QStringLiteral("supported"), supported);
    // The enum is written through its text form, so it can't go through setOptional() like its
    // neighbours.
    if (state) w.set(QStringLiteral("state"), ResumeOnRestartStates::toString(*state));
    w.setOptional(QStringLiteral("paused"), paused);
    w.setOptional(QStringLiteral("pausedReason"), pausedReason);
    w.setOptional(QStringLiteral("pausedAt"), pausedAt);
    w.setOptional(QStringLiteral("lastResumedAt"), lastResumedAt);
    w.setOptional(QStringLiteral("lastError"), lastError);
    w.setOptional(QStringLiteral("attemptsThisBoot"), attemptsThisBoot);
    return w.toObject();
}

size_t qHash(const SessionResumeOnRestart& s, size_t seed)
{
    // Covers the same fields as the defaulted `==`. A field left out of the comparison must not be
    // hashed, or equal records could get different hashes.
    return ValueHash::combine(seed, s.machine, s.cli, s.id, s.title, s.cwd, s.since, s.enabled, s.supported,
                              s.state, s.paused, s.pausedReason, s.pausedAt, s.lastResumedAt, s.lastError,
                              s.attemptsThisBoot);
}

namespace {

// Shared by badgeText() and stateText(), because the second removes exactly the phrase that the
// first puts in front.
const QString& resumesAutomatically()
{
    static const QString text = QStringLiteral("Resumes automatically after a restart");
    return text;
}

bool nonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

/// An internet date-time (RFC 3339): date, "T", time with or without a
/// fraction, and "Z" or a numeric offset. Nothing else is taken.
std::optional<QDateTime> parseInternetDateTime(const QString& text, bool withFraction)
{
    // The fraction is an extra capture group, which moves the zone from group 7 to group 8.
    // Ignoring case also admits a lower-case "t" and "z".
    static const QRegularExpression withFractionPattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.(\d+)(Z|[+-]\d{2}:\d{2})$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plainPattern(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(Z|[+-]\d{2}:\d{2})$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = (withFraction ? withFractionPattern : plainPattern).match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    int millisecond = 0;
    // Padding and cutting gives exactly three digits: "5" becomes "500", "05" becomes "050", and
    // "123456" becomes "123", cut off and not rounded.
    if (withFraction) millisecond = (m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime time(hour, minute, second, millisecond);
    // The patterns check only the number of digits, so the 30th of February, hour 24 and second 60
    // are turned away here.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    const QString zone = m.captured(withFraction ? 8 : 7);
    int offsetSeconds = 0;
    // For "+05:30" the hours are at index 1 and the minutes at index 4: (5 * 60 + 30) * 60 = 19800
    // seconds, and "-05:30" gives -19800.
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59) return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60 * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    // The fields are wall time at the given offset, not UTC. An offset beyond what QTimeZone
    // supports makes the date-time invalid, which the next check catches.
    const QDateTime instant(date, time, QTimeZone(offsetSeconds));
    if (!instant.isValid()) return std::nullopt;
    return instant;
}

} // namespace

bool SessionResumeOnRestart::canResumeNow() const
{
    // An unset `state` equals neither value, so a record without one gives false.
    return state == ResumeOnRestartState::resumeFailed || state == ResumeOnRestartState::paused;
}

std::optional<QString> SessionResumeOnRestart::badgeText() const
{
    // Comes before the state is looked at: a disabled record has no badge even when its last
    // resume failed.
    if (!isEnabled()) return std::nullopt;
    switch (state.value_or(ResumeOnRestartState::unknown)) {
    case ResumeOnRestartState::resuming: return QStringLiteral("Resuming after a restart\u2026");
    case ResumeOnRestartState::paused:
        // Any other reason, including none at all, reads as closed by the user.
        if (pausedReason == QStringLiteral("exited")) return QStringLiteral("Resume on restart is paused: the session exited.");
        return QStringLiteral("Resume on restart is paused: closed by you.");
    case ResumeOnRestartState::resumeFailed:
        // An empty error counts as missing, so the text never ends in a bare colon.
        if (nonEmpty(lastError)) return QStringLiteral("Could not resume after a restart: ") + *lastError;
        return QStringLiteral("Could not resume after a restart.");
    case ResumeOnRestartState::ok:
    case ResumeOnRestartState::unknown: break;
    }
    // Reached for `ok`, `unknown` and a missing state. Without a readable time of the last resume,
    // the plain sentence is used.
    if (const auto time = clock(lastResumedAt))
        return resumesAutomatically() + QStringLiteral(" \u00b7 Resumed after restart \u00b7 ") + *time;
    return resumesAutomatically();
}

QString SessionResumeOnRestart::stateText() const
{
    switch (state.value_or(ResumeOnRestartState::unknown)) {
    case ResumeOnRestartState::resuming: return QStringLiteral("Resuming\u2026");
    case ResumeOnRestartState::resumeFailed:
        if (nonEmpty(lastError)) return QStringLiteral("Could not resume: ") + *lastError;
        return QStringLiteral("Could not resume");
    case ResumeOnRestartState::paused:
        if (pausedReason == QStringLiteral("exited")) return QStringLiteral("Paused, the session exited");
        return QStringLiteral("Paused, closed by you");
    case ResumeOnRestartState::ok:
    case ResumeOnRestartState::unknown: break;
    }
    // badgeText() gives none for a disabled record, so the plain sentence stands in. With a time,
    // "Resumes automatically after a restart · Resumed after restart · 14:05" is cut to "Resumed
    // after restart · 14:05". Without one there is no " · " to match, and the sentence stays
    // whole.
    QString text = badgeText().value_or(resumesAutomatically());
    text.remove(resumesAutomatically() + QStringLiteral(" \u00b7 "));
    return text;
}

std::optional<QString> SessionResumeOnRestart::clock(const std::optional<QString>& isoText)
{
    if (!nonEmpty(isoText)) return std::nullopt;
    // Two attempts are needed because each pattern refuses the other's form: one demands a
    // fraction, the other allows none.
    std::optional<QDateTime> instant = parseInternetDateTime(*isoText, /*withFraction=*/true);
    if (!instant) instant = parseInternetDateTime(*isoText, /*withFraction=*/false);
    if (!instant) return std::nullopt;
    // Converted to local time before the date is dropped; the other way round, the offset could no
    // longer be applied.
    return QLocale().toString(instant->toLocalTime().time(), QLocale::ShortFormat);
}

} // namespace tolvane
