#pragma once
// The one reader of server time texts, and the stable time order of event
// lists.
//
// A time text is either a number of seconds since 1970 (a value above 1e11 is
// taken as milliseconds) or a date in one of five forms, the zone-less ones
// read as UTC:
//   2025-01-31T10:00:00.250Z / +01:00   (internet date-time with fraction)
//   2025-01-31T10:00:00Z / +01:00       (internet date-time)
//   2025-01-31 10:00:00                 (no zone: UTC)
//   2025-01-31 10:00:00.250             (no zone: UTC)
//   2025-01-31T10:00:00+0100            (zone without colon)
// Anything else (a "T" time without a zone, a word, an empty text) is no time.
// The reading itself is the session records' one time reader
// (SessionTimeText::chronologySeconds) with its bounded, thread-safe memo of
// parsed dates; numbers and failures are never kept. Every function may be
// called from any thread.

#include "TolvaneKit/models/chat/SessionConversationEvent.h"
#include "TolvaneKit/models/sessions/SessionTimeText.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane::SessionConversationChronology {

/// Upper bound of the memo of parsed date texts.
inline constexpr qsizetype kMemoLimit = SessionTimeText::cacheLimit;

/// Seconds since 1970 of a time text, or none.
std::optional<double> seconds(const QString& text);
/// Seconds of an event's `at`, or none when it is absent or unreadable.
std::optional<double> seconds(const SessionConversationEvent& event);

/// Whether the dated events are in non-decreasing time order.
bool isOrdered(const QList<SessionConversationEvent>& events);
/// Seconds of the last dated event, or none.
std::optional<double> lastDatedSeconds(const QList<SessionConversationEvent>& events);
/// The same events in time order. Stable: equal times keep their input order,
/// and every undated event stays right behind the dated event (or the run of
/// leading undated events) it followed in the input. An ordered list comes
/// back unchanged.
QList<SessionConversationEvent> ordered(const QList<SessionConversationEvent>& events);

/// Parses a date text without the memo (none for numbers and failures).
std::optional<double> parseDate(QStringView text);

/// Number of memoised date texts; emptying the memo (tests and benchmarks).
qsizetype memoCount();
void clearMemo();

} // namespace tolvane::SessionConversationChronology
