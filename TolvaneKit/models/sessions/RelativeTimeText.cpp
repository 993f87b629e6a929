#include "TolvaneKit/models/sessions/RelativeTimeText.h"

namespace tolvane::RelativeTimeText {

namespace {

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
    const QDateTime start = (past ? date : reference).toLocalTime();
    const QDateTime end = (past ? reference : date).toLocalTime();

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
