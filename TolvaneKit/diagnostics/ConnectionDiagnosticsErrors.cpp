/*
 * Turns a captured exception into text by rethrowing it and matching its type, with the specific
 * types ahead of std::exception so that their own texts are used. `failure` must not be null.
 */
#include "TolvaneKit/diagnostics/ConnectionDiagnosticsErrors.h"

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/transport/URLError.h"

namespace tolvane::ConnectionDiagnosticsErrors {

QString text(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledError&) {
        throw;
    } catch (const APIError& e) {
        // A cancellation can also arrive as an APIError; it leaves with its type unchanged.
        if (e.kind() == APIError::Case::cancelled) throw;
        return e.errorDescription();
    } catch (const URLError& e) {
        return e.localizedDescription();
    } catch (const JsonError& e) {
        return e.text();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace tolvane::ConnectionDiagnosticsErrors
