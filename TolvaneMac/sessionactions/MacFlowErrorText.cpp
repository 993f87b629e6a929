#include "TolvaneMac/sessionactions/MacFlowErrorText.h"

#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/stores/sessionlifecycle/SessionHandoffCoordinator.h"
#include "TolvaneMac/auth/FleetError.h"

namespace tolvane::MacFlowErrorText {

QString of(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FleetError& e) {
        return e.errorDescription();
    } catch (const SessionHandoffCoordinatorError& e) {
        return e.errorDescription();
    } catch (...) {
        return ErrorUserText::of(failure);
    }
}

} // namespace tolvane::MacFlowErrorText
