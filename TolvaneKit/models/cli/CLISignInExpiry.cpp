/*
 * Turns expiry texts into seconds and seconds into whole minutes or days left, with the current
 * time passed in by the caller.
 */
#include "TolvaneKit/models/cli/CLISignInExpiry.h"

#include "TolvaneKit/models/sessions/SessionDateParser.h"

#include <cmath>
#include <limits>

namespace tolvane::CLISignInExpiry {

namespace {

qint64 roundClamped(double value)
{
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    constexpr double limit = 9223372036854775808.0; // 2^63
    // The largest qint64 has no exact double, so the test is against 2^63 itself; casting a value
    // outside the range would be undefined.
    if (rounded >= limit) return std::numeric_limits<qint64>::max();
    if (rounded < -limit) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

} // namespace

std::optional<double> expirySeconds(const std::optional<QString>& text)
{
    return SessionDateParser::seconds(text);
}

qint64 minutesLeft(std::optional<double> expiresAtSeconds, double nowSeconds)
{
    if (!expiresAtSeconds) return 0;
    const double left = *expiresAtSeconds - nowSeconds;
    // Written as a negation so that NaN also ends here.
    if (!(left > 0)) return 0;
    const qint64 minutes = roundClamped(left / 60.0);
    // With 20 seconds left, 0.33 rounds to 0 and is raised to 1; 90 seconds give 2.
    return minutes < 1 ? 1 : minutes;
}

std::optional<qint64> daysLeft(std::optional<double> expiresAtSeconds, double nowSeconds)
{
    if (!expiresAtSeconds) return std::nullopt;
    const qint64 days = roundClamped((*expiresAtSeconds - nowSeconds) / 86400.0);
    // Half a day rounds up to 1, ten hours give 0, and a past expiry gives 0 too.
    return days < 1 ? 0 : days;
}

double seconds(const QDateTime& time)
{
    return static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0;
}

} // namespace tolvane::CLISignInExpiry
