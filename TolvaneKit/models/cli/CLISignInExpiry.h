#pragma once
// Time left on a sign-in code, link or saved long-lived sign-in.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace tolvane::CLISignInExpiry {

/// Turns an expiry text (an epoch number as text, or a date) into seconds
/// since 1970, or none.
/// INTEGRATION: the shared session date rule (`SessionDateParser::seconds`)
/// is what the sign-in screens pass here.
using SecondsReader = std::function<std::optional<double>(const std::optional<QString>&)>;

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
