#pragma once
// The side panel's readings of server times: an ISO-8601 internet date-time
// with fractional seconds, else without; any other text (a plain date, a
// spaced date-time, a word) counts as no time. Pure but for the local time
// zone and the moment the caller passes as `now`.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace tolvane::RailTime {

/// The moment of an ISO text, none for anything else.
std::optional<QDateTime> date(const std::optional<QString>& text);
/// Seconds since 1970 of an ISO text (for sorting); none for anything else.
std::optional<double> seconds(const std::optional<QString>& text);

/// The time relative to `now`, abbreviated ("5 min. ago", "in 2 hr.",
/// "1 day ago"); empty when there is nothing readable.
QString shortText(const std::optional<QString>& text, const QDateTime& now);
/// The same relative to the current moment.
QString shortText(const std::optional<QString>& text);

/// "Today h:mm AM", else "MMM d" in the year of `now`, else "MMM d, yyyy",
/// in English whatever the language, in the local time zone; empty when
/// there is nothing readable.
QString shortDate(const std::optional<QString>& text, const QDateTime& now);

/// Stable sort key helper: the moment's seconds, or the distant past.
double sortSeconds(const std::optional<QString>& text);

} // namespace tolvane::RailTime
