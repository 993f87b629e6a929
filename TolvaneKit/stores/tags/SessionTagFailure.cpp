/*
 * Reads a stored exception by rethrowing it, so that a catch clause can tell its type, and leaves
 * all but tag refusals to `APIError::from`.
 */
#include "TolvaneKit/stores/tags/SessionTagFailure.h"

#include "TolvaneKit/models/organizer/SessionTagError.h"
#include "TolvaneKit/networking/APIError.h"

namespace tolvane::SessionTagFailure {

// `failure` must hold an exception, as rethrowing a null pointer is undefined.
QString text(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SessionTagError& e) {
        return e.message();
    } catch (...) {
    }
    return APIError::from(failure).errorDescription();
}

bool isCancellation(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SessionTagError&) {
        return false;
    } catch (...) {
    }
    return APIError::from(failure).kind() == APIError::Case::cancelled;
}

} // namespace tolvane::SessionTagFailure
