#pragma once
// Time left on a sign-in code, link or saved long-lived sign-in.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace tolvane::CLISignInExpiry {

/// Seconds since 1970 of an expiry text (an epoch number as text, seconds or
/// milliseconds, or a date), by the session records' one date rule
/// (`SessionDateParser::seconds`); none when it reads as no time.
std::optional<double> expirySeconds(const std::optional<QString>& text);

/// Whole minutes left, rounded half away from zero and at least 1 while the
/// time is still ahead; 0 without a time or when it is not after `now`.
/// Clamped to the 64-bit range.
qint64 minutesLeft(std::optional<double> expiresAtSeconds, double nowSeconds);

/// Whole days left, rounded half away from zero, 0 when below 1; none without
/// a time. Clamped to the 64-bit range.
std::optional<qint64> daysLeft(std::optional<double> expiresAtSeconds, double nowSeconds);

/// Seconds since 1970 of a wall-clock time.
double seconds(const QDateTime& time);

} // namespace tolvane::CLISignInExpiry
