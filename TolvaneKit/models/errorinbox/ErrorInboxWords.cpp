/*
 * Builds the error inbox's display strings from counts, tallies and time texts. `meta` assembles a
 * group's line out of `ago` and `pairs`; `ago` relies on a parser that yields none for a text it
 * can't read and on a rounding helper. A missing, unreadable or future time travels up as an empty
 * string, which `meta` takes as the signal to drop that part. The caller passes in the current
 * time, so equal inputs give equal text.
 */
#include "TolvaneKit/models/errorinbox/ErrorInboxWords.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <cmath>

namespace tolvane::ErrorInboxWords {

namespace {

// ISO 8601 internet date-time: full date, "T", full time with optional
// fraction, and "Z" or an offset.
std::optional<QDateTime> errorInboxParseTime(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4})-(\d\d)-(\d\d)[Tt](\d\d):(\d\d):(\d\d)(\.\d+)?([Zz]|[+-]\d\d:\d\d)$)"));
    const auto m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks digit counts only, so month 13 or hour 25 gets this far and is turned
    // away here.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    qint64 offsetSeconds = 0;
    const QString zone = m.captured(8);
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
        const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
        // Positions 1 and 4 skip the sign and the colon: "-05:30" gives -(5 * 3600 + 30 * 60) =
        // -19800 seconds.
        offsetSeconds = sign * (zone.mid(1, 2).toInt() * 3600 + zone.mid(4, 2).toInt() * 60);
    }
    QDateTime at(date, time, Qt::UTC);
    // The written time is local to its offset, so the offset is subtracted to reach UTC:
    // 12:00+02:00 becomes 10:00.
    qint64 ms = at.toMSecsSinceEpoch() - offsetSeconds * 1000;
    // The captured fraction keeps its point, so ".25" reads as 0.25 and adds 250 ms. Digits past
    // the millisecond are cut, not rounded: ".9999" adds 999.
    if (!m.captured(7).isEmpty()) ms += qint64(std::floor(m.captured(7).toDouble() * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

qint64 errorInboxRound(double value)
{
    return qint64(std::round(value)); // halves away from zero
}

} // namespace

QString help()
{
    return QStringLiteral("Every app sends its errors here automatically. Each app has a RUDEZ session that is woken by "
                          "new ones. This list is read-only.");
}

QString noApps()
{
    return QStringLiteral("No errors reported yet.");
}

QString back()
{
    return QStringLiteral("\u2039 All apps");
}

QString noGroups(const QString& app)
{
    return QStringLiteral("No errors for ") + app + QLatin1Char('.');
}

QString header(const QString& app, const ErrorInboxCounts& counts)
{
    return app + QStringLiteral(" \u2014 ") + QString::number(counts.newCount) + QStringLiteral(" new, ")
        + QString::number(counts.open) + QStringLiteral(" open");
}

QString pairs(const QMap<QString, qint64>& tallies)
{
    QStringList out;
    for (auto it = tallies.begin(); it != tallies.end(); ++it)
        out << it.key() + QStringLiteral(" \u00d7") + QString::number(it.value());
    return out.join(QStringLiteral(", "));
}

QString ago(const std::optional<QString>& time, const QDateTime& now)
{
    if (!time) return {};
    const auto at = errorInboxParseTime(*time);
    if (!at) return {};
    const double elapsedMs = double(now.toMSecsSinceEpoch() - at->toMSecsSinceEpoch());
    if (elapsedMs < 0) return {};
    // Hours and days are later worked out from these rounded minutes, not from the raw span. 29
    // seconds round to 0 ("just now"), 30 seconds to 1 ("1 min ago").
    const qint64 m = errorInboxRound(elapsedMs / 60000.0);
    if (m <= 0) return QStringLiteral("just now");
    if (m < 60) return QString::number(m) + QStringLiteral(" min ago");
    // The unit is chosen before rounding, so 90 minutes read "2 h ago" and 1439 minutes read "24 h
    // ago" rather than "1 d ago".
    if (m < 1440) return QString::number(errorInboxRound(double(m) / 60.0)) + QStringLiteral(" h ago");
    return QString::number(errorInboxRound(double(m) / 1440.0)) + QStringLiteral(" d ago");
}

QString meta(const ErrorInboxGroup& group, const QDateTime& now)
{
    QStringList parts{group.kind, QStringLiteral("\u00d7") + QString::number(group.count)};
    const QString last = ago(group.lastSeen, now);
    // Testing the text rather than `lastSeen` also covers a time that is present but unreadable,
    // so "last" can't appear without a value.
    if (!last.isEmpty()) parts << QStringLiteral("last ") + last;
    if (!group.platforms.isEmpty()) parts << pairs(group.platforms);
    if (!group.versions.isEmpty()) parts << pairs(group.versions);
    return parts.join(QStringLiteral(" \u00b7 "));
}

} // namespace tolvane::ErrorInboxWords
