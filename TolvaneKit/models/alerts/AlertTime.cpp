/*
 * Turns an alert's ISO send time into local display text. The instant is parsed to UTC, moved to
 * the wanted zone, and printed with shortened forms of the locale's own date and time patterns, so
 * field order stays the locale's.
 */
#include "TolvaneKit/models/alerts/AlertTime.h"

#include "TolvaneKit/models/alerts/AlertAuditItem.h"

#include <QtCore/QRegularExpression>

namespace tolvane {

namespace {

/// The locale's long date form without the weekday and with the month's short name.
QString alertTimeDateFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    // "dddd, MMMM d, yyyy" becomes "MMM d, yyyy" after both edits; trimming covers patterns that
    // end with the weekday.
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

/// The locale's short time form, hours and minutes only.
QString alertTimeClockFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?(\\.z+)?"));
    format.remove(seconds);
    return format;
}

} // namespace

QString AlertTime::text(const AlertAuditItem& item)
{
    return text(item, QLocale::system(), QTimeZone::systemTimeZone());
}

QString AlertTime::text(const AlertAuditItem& item, const QLocale& locale, const QTimeZone& zone)
{
    if (!item.sentAt) return QString();
    const std::optional<QDateTime> at = AlertAuditDates::parse(*item.sentAt);
    if (!at) return *item.sentAt;
    // Converted before the split into date and time: 23:30 UTC at +01:00 belongs to the next day.
    const QDateTime local = at->toTimeZone(zone);
    return locale.toString(local.date(), alertTimeDateFormat(locale)) + QStringLiteral(", ")
           + locale.toString(local.time(), alertTimeClockFormat(locale));
}

} // namespace tolvane
