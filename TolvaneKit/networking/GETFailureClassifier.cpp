/*
 * Sorts the exception of a failed GET by rethrowing it and matching its type. `classify` fills its
 * three flags from separate tests, so they can overlap: a timed-out URLError is both transient and
 * status-zero. The functions keep no state between calls.
 */
#include "TolvaneKit/networking/GETFailureClassifier.h"

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/transport/URLError.h"

#include <system_error>

namespace tolvane::GETFailureClassifier {

bool isResumeTransient(std::exception_ptr error)
{
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        // An APIError time-out is recognised only by its text, so a transport error must carry
        // exactly `timedOutMessage()` to count.
        return e.kind() == APIError::Case::transport && e.text() == APIError::timedOutMessage();
    } catch (const URLError& e) {
        return e.code() == URLError::timedOut || e.code() == URLError::networkConnectionLost
            || e.code() == URLError::cancelled;
    } catch (...) {
        return false;
    }
}

bool isStatusZeroGETFailure(std::exception_ptr error)
{
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError&) {
        return false;
    } catch (...) {
    }
    const APIError mapped = APIError::from(error);
    // Catches cancellations that arrive as another type and only map to `cancelled`.
    if (mapped.kind() == APIError::Case::cancelled) return false;
    try {
        std::rethrow_exception(error);
    } catch (const APIError& e) {
        switch (e.kind()) {
        case APIError::Case::httpStatus:
        case APIError::Case::decoding:
        case APIError::Case::notAuthenticated:
        case APIError::Case::serverRestarting:
        case APIError::Case::badURL:
        case APIError::Case::tooLarge:
            return false;
        default:
            break;
        }
    } catch (const URLError& e) {
        switch (e.code()) {
        // A cancelled URLError is transient in `isResumeTransient` yet not status-zero here.
        case URLError::cancelled:
        case URLError::notConnectedToInternet:
        case URLError::dataNotAllowed:
        case URLError::internationalRoamingOff:
        case URLError::dataLengthExceedsMaximum: // the answer came; asking again brings the same
            return false;
        default:
            return true;
        }
    } catch (...) {
    }
    // A URLError has already returned above, so this matches only a timed-out APIError.
    if (isResumeTransient(error)) return true;
    try {
        std::rethrow_exception(error);
    } catch (const std::system_error&) {
        return true;
    } catch (const std::exception& e) {
        // Counts only when the mapping passed the exception's own text through as a transport
        // error; if it chose other words or another kind, the failure is not status-zero.
        return mapped.kind() == APIError::Case::transport && mapped.text() == QString::fromUtf8(e.what());
    } catch (...) {
        return false;
    }
}

GETFailure classify(std::exception_ptr error)
{
    GETFailure failure;
    failure.cancelled = APIError::from(error).kind() == APIError::Case::cancelled;
    failure.statusZero = isStatusZeroGETFailure(error);
    failure.transient = isResumeTransient(error);
    return failure;
}

} // namespace tolvane::GETFailureClassifier
