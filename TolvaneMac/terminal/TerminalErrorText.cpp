/*
 * Turns a captured exception into display text by rethrowing it and letting the first matching
 * handler choose the description.
 */
#include "TolvaneMac/terminal/TerminalErrorText.h"

#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/streams/TerminalAttachmentError.h"
#include "TolvaneKit/networking/transport/URLError.h"
#include "TolvaneMac/auth/FleetError.h"
#include "TolvaneMac/terminal/FleetTerminals.h"
#include "TolvaneMac/terminal/LocalSessionLaunchClient.h"

namespace tolvane::TerminalErrorText {

QString of(const std::exception_ptr& failure)
{
    // The pointer must hold an exception, since rethrowing a null one is undefined. The specific
    // handlers stand before std::exception because the first match wins; a general handler placed
    // earlier would take any error derived from it.
    try {
        std::rethrow_exception(failure);
    } catch (const FleetError& e) {
        return e.errorDescription();
    } catch (const FleetTerminals::ConfigError& e) {
        return e.errorDescription();
    } catch (const LocalSessionLaunchError& e) {
        return e.errorDescription();
    } catch (const URLError& e) {
        return e.localizedDescription();
    } catch (const APIError& e) {
        return e.errorDescription();
    } catch (const TerminalAttachmentError& e) {
        return e.errorDescription();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace tolvane::TerminalErrorText
