/*
 * Turns session times into seconds and then into UTC dates; parse() chains the two steps, and
 * either may give none.
 */
#include "TolvaneKit/models/sessions/SessionDateParser.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sessions/SessionTimeText.h"

#include <QtCore/QTimeZone>

#include <cmath>

namespace tolvane::SessionDateParser {

std::optional<double> seconds(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    if (const std::optional<double> n = SessionTimeText::number(trimmed)) {
        if (*n <= 0) return std::nullopt;
        // For example, 1700000000000 is above 1e10 and becomes 1700000000 seconds, while
        // 10000000000 itself stays as it is.
        return *n > millisecondsAbove ? *n / 1000 : *n;
    }
    return SessionTimeText::dateSeconds(trimmed);
}

std::optional<QDateTime> dateFromSeconds(double secs)
{
    if (!std::isfinite(secs)) return std::nullopt;
    // Rounds to the nearest millisecond, so 1.2346 seconds becomes 1235 ms. The finite check comes
    // first because infinity and NaN have no whole-number value.
    const std::optional<qint64> ms = json::toInt64(std::round(secs * 1000));
    if (!ms) return std::nullopt;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(*ms, QTimeZone::utc());
    if (!date.isValid()) return std::nullopt;
    return date;
}

std::optional<QDateTime> parse(const std::optional<QString>& text)
{
    const std::optional<double> s = seconds(text);
    if (!s) return std::nullopt;
    return dateFromSeconds(*s);
}

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

} // namespace tolvane::SessionDateParser
