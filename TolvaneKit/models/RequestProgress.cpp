/*
 * Keeps the state of one request and derives from it how far its bar stands, when it has run out
 * of time and how its failure is worded. Start time and budget feed the elapsed seconds, those
 * feed the fraction, and the fraction feeds the percent; the caller passes in the current time, so
 * no clock is read here. The static functions turn an exception into a sentence, testing for a
 * time-out first, then for an answer that was too large or unusable, and falling back to a reach
 * failure.
 */
#include "TolvaneKit/models/RequestProgress.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/PlatformError.h"
#include "TolvaneKit/networking/transport/URLError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvane {

void RequestProgress::start(double budgetSeconds, qint64 nowMs)
{
    phase = Phase::running;
    startedAt = nowMs;
    // NaN fails the comparison and takes the floor too.
    budget = budgetSeconds > 0.1 ? budgetSeconds : 0.1;
}

void RequestProgress::succeed()
{
    phase = Phase::succeeded;
    failureMessage.reset();
}

void RequestProgress::fail(const QString& message)
{
    phase = Phase::failed;
    failureMessage = message;
}

void RequestProgress::reset()
{
    phase = Phase::idle;
    // Without a start, elapsed() gives 0, whatever time is passed in.
    startedAt.reset();
}

double RequestProgress::elapsed(qint64 nowMs) const
{
    if (!startedAt) return 0;
    // The clamp runs on whole milliseconds before the division: a `nowMs` earlier than the start
    // gives 0, and 1500 ms gives 1.5.
    return std::max<qint64>(0, nowMs - *startedAt) / 1000.0;
}

double RequestProgress::fraction(qint64 nowMs) const
{
    switch (phase) {
    case Phase::idle: return 0;
    case Phase::succeeded: return 1;
    case Phase::running:
    case Phase::failed: break;
    }
    // With a budget of 20 s, 10 s elapsed gives 0.475, and from 20 s on the minimum below holds
    // the bar at 0.95.
    const double quotient = ceiling * elapsed(nowMs) / budget;
    // On a fresh value, fail() without start() leaves both elapsed time and budget at 0, and 0 / 0
    // is not a number.
    if (std::isnan(quotient)) return ceiling;
    return std::min(ceiling, quotient);
}

int RequestProgress::percent(qint64 nowMs) const
{
    if (phase == Phase::idle) return 0;
    if (phase == Phase::succeeded) return 100;
    // A hair of tolerance so that exactly the ceiling reads 95, not 94.
    return int(std::floor(fraction(nowMs) * 100 + 1e-9));
}

bool RequestProgress::hasTimedOut(qint64 nowMs) const
{
    return phase == Phase::running && elapsed(nowMs) >= budget;
}

QString RequestProgress::timeoutMessage(const QString& subject, double seconds)
{
    // Range-checked before the conversion: not-a-number reads 0, huge values are capped.
    constexpr double kLimit = 1e15;
    const double bounded = std::isnan(seconds) ? 0 : std::clamp(seconds, -kLimit, kLimit);
    // The cast is defined because 1e15 lies well inside the range of qint64. std::round takes 2.5
    // to 3.
    const qint64 whole = qint64(std::round(bounded));
    return subject + QStringLiteral(" didn't answer in ") + QString::number(whole) + QStringLiteral(" s.");
}

} // namespace tolvane

namespace tolvane {

QString RequestProgress::unexpectedAnswerMessage(const QString& subject)
{
    return subject + QStringLiteral(" answered something unexpected.");
}

QString RequestProgress::tooLargeMessage(const QString& subject)
{
    return APIError::tooLarge(subject).errorDescription();
}

QString RequestProgress::failureMessageFor(const QString& subject, const std::exception& error, double budget)
{
    // Tested on the original error, before the mapping below, because isTimeout() looks at its
    // dynamic type.
    if (isTimeout(error)) return timeoutMessage(subject, budget);
    const APIError mapped = APIError::from(error);
    if (mapped.kind() == APIError::Case::tooLarge) return tooLargeMessage(subject);
    // The server answered, with something that cannot be used: not a reach failure.
    if (mapped.kind() == APIError::Case::decoding || dynamic_cast<const JsonError*>(&error))
        return unexpectedAnswerMessage(subject);
    return QStringLiteral("Couldn't reach ") + subject + QStringLiteral(": ") + PlatformErrors::userDescription(error);
}

QString RequestProgress::failureMessageFor(const QString& subject, std::exception_ptr error, double budget)
{
    try {
        // Rethrowing recovers the concrete exception for the overload above. A null pointer, or a
        // thrown value that is not a std::exception, ends at the last return instead.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return failureMessageFor(subject, e, budget);
    } catch (...) {
    }
    return QStringLiteral("Couldn't reach ") + subject + QStringLiteral(": ") + PlatformErrors::userDescription(error);
}

bool RequestProgress::isTimeout(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const APIError*>(&error))
        return api->kind() == APIError::Case::transport && api->text() == APIError::timedOutMessage();
    const PlatformError platform = PlatformErrors::of(error);
    return platform.domain == PlatformErrors::urlDomain && platform.code == URLError::timedOut;
}

bool RequestProgress::isTimeout(std::exception_ptr error)
{
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return isTimeout(e);
    } catch (...) {
    }
    return false;
}

} // namespace tolvane
