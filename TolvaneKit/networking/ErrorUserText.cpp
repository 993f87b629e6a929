/*
 * Finds the sentence to show for a failure by rethrowing it and matching its type. The listed
 * error types supply their own text; everything else goes through APIError's mapping.
 */
#include "TolvaneKit/networking/ErrorUserText.h"

#include "TolvaneKit/models/organizer/SessionTagError.h"
#include "TolvaneKit/models/sessionlifecycle/SessionHandoff.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/continuity/ResumeOnRestartAPI.h"
#include "TolvaneKit/networking/notify/NotificationSettingsAPI.h"

namespace tolvane::ErrorUserText {

QString of(const std::exception_ptr& failure)
{
    try {
        // `failure` must hold an exception: rethrowing a null pointer is undefined behaviour.
        std::rethrow_exception(failure);
    } catch (const APIError& e) {
        return e.errorDescription();
    } catch (const SessionTagError& e) {
        return e.errorDescription();
    } catch (const ResumeOnRestartError& e) {
        return e.errorDescription();
    } catch (const SessionHandoffFailure& e) {
        return e.errorDescription();
    } catch (const NotificationSettingsError& e) {
        return e.errorDescription();
    } catch (...) {
        // Also reached by thrown values that do not derive from std::exception.
        return APIError::from(failure).errorDescription();
    }
}

} // namespace tolvane::ErrorUserText
