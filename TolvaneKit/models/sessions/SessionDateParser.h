#pragma once
// The one rule by which session records read their times: ISO dates as text,
// or epoch numbers in seconds or milliseconds, sometimes numbers sent as text.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace tolvane::SessionDateParser {

/// Numbers above this are milliseconds; this value itself is seconds.
inline constexpr double millisecondsAbove = 1e10;

/// Seconds since 1970 of a session time text:
/// - none, empty or blank text: none;
/// - the text trimmed of white space at both ends, read as a decimal number:
///   a positive value is seconds, or milliseconds when above 1e10 (then /1000);
///   zero or a negative value gives none (no date reading is tried);
/// - otherwise the date forms of SessionTimeText::dateSeconds (UTC unless the
///   text names a zone).
std::optional<double> seconds(const std::optional<QString>& text);

/// The UTC date of `seconds`, none when that is none or out of range.
std::optional<QDateTime> parse(const std::optional<QString>& text);

/// A UTC date from seconds since 1970 (millisecond precision); none for
/// non-finite or out-of-range values.
std::optional<QDateTime> dateFromSeconds(double seconds);

/// The date that stands for "no time": 0001-01-01 00:00:00 UTC.
QDateTime distantPast();
/// Its whole seconds since 1970.
inline constexpr qint64 distantPastSeconds = -62135596800;

} // namespace tolvane::SessionDateParser
