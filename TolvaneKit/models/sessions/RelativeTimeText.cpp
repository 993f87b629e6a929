#include "TolvaneKit/models/sessions/RelativeTimeText.h"

#include <QtCore/QTimeZone>

#include <optional>

namespace tolvane::RelativeTimeText {

namespace {

/// This computer's zone. Converting to local time asks the C library for the
/// zone each time (a check of the zone file, a system call per conversion:
/// most of the rail's layout of a long list); Qt's copy of the zone's rules
/// converts without asking. It is read again when TZ changes and after a
/// minute, in case the computer's zone changed.
QDateTime inLocalZone(const QDateTime& at)
{
    struct Cached {
        std::optional<QTimeZone> zone;
        QByteArray tz;
        qint64 askedAt = 0;
    };
    thread_local Cached cached;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QByteArray tz = qgetenv("TZ");
    if (!cached.zone || tz != cached.tz || now - cached.askedAt > 60'000 || now < cached.askedAt) {
        cached.zone = QTimeZone::systemTimeZone();
        cached.tz = std::move(tz);
        cached.askedAt = now;
    }
    return cached.zone->isValid() ? at.toTimeZone(*cached.zone) : at.toLocalTime();
}

QString unitText(qint64 value, const char* unit)
{
    return QString::number(value) + QLatin1Char(' ') + QLatin1String(unit);
}

QString phrase(qint64 value, const char* abbreviation, const char* singular, const char* plural)
{
    if (abbreviation) return unitText(value, abbreviation);
    return unitText(value, value == 1 ? singular : plural);
}

} // namespace

QString abbreviated(const QDateTime& date, const QDateTime& reference)
{
    const bool past = date < reference;
    const QDateTime start = inLocalZone(past ? date : reference);
    const QDateTime end = inLocalZone(past ? reference : date);

    qint64 months = qint64(end.date().year() - start.date().year()) * 12 + (end.date().month() - start.date().month());
    if (months > 0 && start.addMonths(int(months)) > end) --months;
    const QDateTime cursor = months > 0 ? start.addMonths(int(months)) : start;
    const qint64 rest = cursor.secsTo(end);

    const qint64 years = months / 12;
    months %= 12;
    const qint64 days = rest / 86400;
    const qint64 weeks = days / 7;

    QString text;
    if (years > 0) text = phrase(years, "yr.", nullptr, nullptr);
    else if (months > 0) text = phrase(months, "mo.", nullptr, nullptr);
    else if (weeks > 0) text = phrase(weeks, "wk.", nullptr, nullptr);
    else if (days % 7 > 0) text = phrase(days % 7, nullptr, "day", "days");
    else if (rest % 86400 / 3600 > 0) text = phrase(rest % 86400 / 3600, "hr.", nullptr, nullptr);
    else if (rest % 3600 / 60 > 0) text = phrase(rest % 3600 / 60, "min.", nullptr, nullptr);
    else if (rest % 60 > 0) text = phrase(rest % 60, "sec.", nullptr, nullptr);
    else return QStringLiteral("in 0 sec.");

    return past ? text + QStringLiteral(" ago") : QStringLiteral("in ") + text;
}

} // namespace tolvane::RelativeTimeText
