#pragma once
// Reading of server time texts into seconds since 1970-01-01 00:00 UTC.
//
// Date texts are read in exactly these forms, in this order:
//   1. ISO-8601 internet date-time with fractional seconds
//      ("2025-03-04T05:06:07.250Z", "…07.25+01:00")
//   2. the same without fractional seconds ("2025-03-04T05:06:07Z")
//   3. "yyyy-MM-dd HH:mm:ss"           read as UTC
//   4. "yyyy-MM-dd HH:mm:ss.SSS"       read as UTC
//   5. "yyyy-MM-dd'T'HH:mm:ssZ"        zone as +hhmm, +hh:mm or Z
// Zones are "Z", "+hh:mm" or "+hhmm" (also "-"). A date-time with "T" and no
// zone reads as none. Fields are range-checked (no 2025-02-30, no hour 24).
//
// The parser is hand-written, pure and thread-safe. Successful date readings
// are kept in a process-wide cache of at most `cacheLimit` texts (two
// generations of half the limit behind a reader-writer lock: lookups read
// both, a full newer generation replaces the older one). Numbers and
// failures are never cached.
//
// This is the one reader of server time texts: the session records read
// through SessionDateParser, the chat model's conversation chronology through
// `chronologySeconds`.

#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

namespace tolvane::SessionTimeText {

inline constexpr qsizetype cacheLimit = 50000;

/// A plain decimal number: optional sign, digits with an optional fraction
/// (".5" and "5." included) and an optional exponent; nothing else, no blanks.
/// Non-finite results (overflow) give none.
std::optional<double> number(QStringView text);

/// One of the five date forms above, without the cache.
std::optional<double> parseDate(QStringView text);

/// Only the two ISO-8601 internet date-time forms (1 and 2 above), uncached:
/// the reading of texts that must be ISO (the side panel's times).
std::optional<double> isoDate(QStringView text);

/// `parseDate` through the bounded cache.
std::optional<double> dateSeconds(const QString& text);

/// The conversation chronology's reading: a text that is wholly a finite
/// number gives that number, divided by 1000 when above 1e11 (milliseconds);
/// zero and negative numbers are returned as they are. Any other text is read
/// by `dateSeconds`.
std::optional<double> chronologySeconds(const QString& text);

/// Number of cached date texts (for tests).
qsizetype cachedCount();
/// Empties the cache (for tests).
void clearCache();

} // namespace tolvane::SessionTimeText
