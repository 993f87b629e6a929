/*
 * Turns server time texts into sort keys, moments and short English wording. The readings start at
 * seconds(), which leaves the parsing to SessionTimeText::isoDate; date() adds a range check, and
 * the text functions build on date().
 */
#include "TolvaneKit/models/sidepanel/RailTime.h"

#include "TolvaneKit/models/sessions/SessionTimeText.h"

#include <QtCore/QLocale>

#include <cmath>
#include <limits>

namespace tolvane {

std::optional<double> RailTime::seconds(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    return SessionTimeText::isoDate(*text);
}

std::optional<QDateTime> RailTime::date(const std::optional<QString>& text)
{
    const std::optional<double> s = seconds(text);
    // Keeps the conversion below within qint64: 1e14 seconds are 1e17 milliseconds, under the
    // limit of about 9.2e18.
    if (!s || !std::isfinite(*s) || std::fabs(*s) > 1e14) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*s * 1000.0)), Qt::UTC);
}

double RailTime::sortSeconds(const std::optional<QString>& text)
{
    // Infinity equals itself, so unreadable times tie and a caller can order them by a second key.
    return seconds(text).value_or(-std::numeric_limits<double>::infinity());
}

namespace {

QString railRelativeUnit(qint64 count, const char* oneUnit, const char* manyUnits)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? oneUnit : manyUnits);
}

} // namespace

QString RailTime::shortText(const std::optional<QString>& text, const QDateTime& now)
{
    const std::optional<QDateTime> moment = date(text);
    if (!moment) return {};
    const qint64 delta = moment->secsTo(now); // > 0: in the past
    const bool past = delta >= 0;
    const qint64 span = past ? delta : -delta;
    QString amount;
    // Division drops the remainder: 90 seconds give "1 min.", 13 days "1 wk.", 29 days "4 wk.".
    // Months count as 30 days and years as 365, so 364 days read "12 mo.".
    if (span < 60) amount = railRelativeUnit(span, "sec.", "sec.");
    else if (span < 3600) amount = railRelativeUnit(span / 60, "min.", "min.");
    else if (span < 86400) amount = railRelativeUnit(span / 3600, "hr.", "hr.");
    else if (span < 7 * 86400) amount = railRelativeUnit(span / 86400, "day", "days");
    else if (span < 30 * 86400) amount = railRelativeUnit(span / (7 * 86400), "wk.", "wk.");
    else if (span < 365 * 86400) amount = railRelativeUnit(span / (30 * 86400), "mo.", "mo.");
    else amount = railRelativeUnit(span / (365 * 86400), "yr.", "yr.");
    return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}

QString RailTime::shortText(const std::optional<QString>& text)
{
    return shortText(text, QDateTime::currentDateTimeUtc());
}

QString RailTime::shortDate(const std::optional<QString>& text, const QDateTime& now)
{
    const std::optional<QDateTime> moment = date(text);
    if (!moment) return {};
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime local = moment->toLocalTime();
    const QDateTime localNow = now.toLocalTime();
    // Compares local calendar dates, not a span of 24 hours: a time of 11:50 PM seen at 12:10 AM
    // is already shown by its date.
    if (local.date() == localNow.date()) return QStringLiteral("Today ") + english.toString(local.time(), QStringLiteral("h:mm AP"));
    if (local.date().year() == localNow.date().year()) return english.toString(local.date(), QStringLiteral("MMM d"));
    return english.toString(local.date(), QStringLiteral("MMM d, yyyy"));
}

} // namespace tolvane
