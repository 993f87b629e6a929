/*
 * Sorts errors into outcomes and decides when a failing rail shows a message. outcome classifies
 * an exception, and record takes the result with the current time and returns the message to
 * display. Brief trouble stays quiet, because ordinary and restart failures must both repeat and
 * last before they show. The streak and the displayed message live in the policy object, so
 * outcomes must be recorded in the order they happen.
 */
#include "TolvaneKit/models/rail/RailErrorPolicy.h"

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/PlatformError.h"
#include "TolvaneKit/networking/transport/URLError.h"

namespace tolvane {

std::optional<QString> RailErrorPolicy::record(const Outcome& outcome, qint64 nowMs)
{
    switch (outcome.kind) {
    case Outcome::Kind::success:
        firstFailureAt.reset();
        consecutiveFailures = 0;
        displayedMessage.reset();
        return std::nullopt;
    // A cancelled request says nothing about the server, so it neither extends nor ends the
    // streak.
    case Outcome::Kind::cancelled: return displayedMessage;
    default: break;
    }
    // All failure kinds share one streak. Failures at 1000 and 4000 ms give a count of 2 and an
    // elapsed time of 3000; the first one has elapsed 0. The times must come from the same clock.
    if (!firstFailureAt) firstFailureAt = nowMs;
    ++consecutiveFailures;
    const qint64 elapsed = nowMs - *firstFailureAt;
    switch (outcome.kind) {
    case Outcome::Kind::authFailure:
    case Outcome::Kind::timedOut: displayedMessage = outcome.text; break;
    case Outcome::Kind::failure:
        if (consecutiveFailures >= minimumConsecutiveFailures && elapsed >= graceWindowMs)
            displayedMessage = outcome.text;
        break;
    case Outcome::Kind::restartFailure:
        if (consecutiveFailures >= minimumConsecutiveFailures && elapsed >= restartGraceWindowMs)
            displayedMessage = outcome.text;
        break;
    default: break;
    }
    // A failure still inside its window returns the message already shown, if any, rather than
    // clearing it.
    return displayedMessage;
}

RailErrorPolicy::Outcome RailErrorPolicy::outcome(const std::exception& error, const QString& message)
{
    const auto* api = dynamic_cast<const APIError*>(&error);
    if ((api && api->kind() == APIError::Case::cancelled) || dynamic_cast<const CancelledError*>(&error))
        return Outcome::cancelled();
    // Tested before the restart check: a 401 with an HTML body would pass both, and as an
    // authentication failure it shows at once.
    if (isAuthFailure(error)) return Outcome::authFailure(message);
    if (isRestartFailure(error)) return Outcome::restartFailure(message);
    return Outcome::failure(message);
}

RailErrorPolicy::Outcome RailErrorPolicy::outcome(std::exception_ptr error, const QString& message)
{
    try {
        // Rethrowing recovers the error's real type. A null pointer must not be rethrown; like an
        // exception not derived from std::exception, it ends as a plain failure.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return outcome(e, message);
    } catch (...) {
    }
    return Outcome::failure(message);
}

bool RailErrorPolicy::isAuthFailure(const std::exception& error)
{
    const auto* api = dynamic_cast<const APIError*>(&error);
    if (!api) return false;
    if (api->kind() == APIError::Case::notAuthenticated) return true;
    // A 302 counts as an authentication failure too, not as a redirect to follow.
    return api->kind() == APIError::Case::httpStatus &&
           (api->status() == 302 || api->status() == 401 || api->status() == 403);
}

bool RailErrorPolicy::isRestartFailure(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const APIError*>(&error)) {
        switch (api->kind()) {
        case APIError::Case::httpStatus: {
            const QString& body = api->detail();
            // An HTML body is enough at any status; 502, 503 and 504 otherwise count only when the
            // body holds no server error.
            if (APIError::containsHTMLMarker(body)) return true;
            const int status = api->status();
            return (status == 502 || status == 503 || status == 504) && !APIError::serverError(body);
        }
        case APIError::Case::transport: {
            const QString& text = api->text();
            // A timeout is ruled out before the text search, so outcome makes it a plain failure.
            if (text == APIError::timedOutMessage()) return false;
            if (text == APIError::cannotConnectMessage() || text == APIError::connectionLostMessage()) return true;
            const QString lower = text.toLower();
            return lower.contains(QLatin1String("connection refused")) ||
                   lower.contains(QLatin1String("could not connect to the server")) ||
                   lower.contains(QLatin1String("network connection was lost")) ||
                   lower.contains(QLatin1String("connection reset"));
        }
        case APIError::Case::serverRestarting: return true;
        default: break;
        }
    }
    // Reached by errors that are not an APIError and by the API kinds not handled above.
    const PlatformError platform = PlatformErrors::of(error);
    return platform.domain == PlatformErrors::urlDomain &&
           (platform.code == URLError::cannotConnectToHost || platform.code == URLError::networkConnectionLost);
}

} // namespace tolvane
