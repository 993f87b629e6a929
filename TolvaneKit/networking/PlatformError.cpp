/*
 * Maps an exception to a reporting domain and code, and to a text for the user. The reference
 * overloads do the work by testing the dynamic type; the pointer overloads unwrap the exception
 * through `withError` and then call them. A timed-out URLError, for example, reports as
 * "NSURLErrorDomain" with -1001.
 */
#include "TolvaneKit/networking/PlatformError.h"

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/transport/URLError.h"

namespace tolvane::PlatformErrors {

namespace {
qint64 apiCode(APIError::Case kind)
{
    // There is no default case, so the compiler can warn when a kind lacks a code.
    switch (kind) {
    case APIError::Case::httpStatus: return 0;
    case APIError::Case::transport: return 1;
    case APIError::Case::notAuthenticated: return 2;
    case APIError::Case::serverRestarting: return 3;
    case APIError::Case::cancelled: return 4;
    case APIError::Case::badURL: return 5;
    case APIError::Case::decoding: return 6;
    case APIError::Case::tooLarge: return 7;
    }
    return 0;
}

// Calls `f` while the exception is still being handled, so the reference stays valid. A null
// pointer and a thrown value not derived from std::exception both give `fallback`.
template <class F> auto withError(std::exception_ptr error, F&& f, decltype(f(std::exception())) fallback)
{
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return f(e);
    } catch (...) {
    }
    return fallback;
}
} // namespace

PlatformError of(const std::exception& error)
{
    if (const auto* u = dynamic_cast<const URLError*>(&error)) return {urlDomain, u->code()};
    if (const auto* api = dynamic_cast<const APIError*>(&error))
        return {QStringLiteral("TolvaneKit.APIError"), apiCode(api->kind())};
    if (dynamic_cast<const CancelledError*>(&error)) return {QStringLiteral("TolvaneKit.CancelledError"), 1};
    if (dynamic_cast<const JsonError*>(&error)) return {QStringLiteral("TolvaneKit.JsonError"), 0};
    return {QStringLiteral("TolvaneKit.Error"), 0};
}

PlatformError of(std::exception_ptr error)
{
    // The lambda picks the overload, since an overloaded name cannot be deduced as a template
    // argument by itself.
    return withError(error, [](const std::exception& e) { return of(e); },
                     PlatformError{QStringLiteral("TolvaneKit.Error"), 0});
}

QString userDescription(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const APIError*>(&error)) return api->errorDescription();
    if (const auto* u = dynamic_cast<const URLError*>(&error)) return u->localizedDescription();
    if (const auto* j = dynamic_cast<const JsonError*>(&error)) return j->text();
    return QString::fromUtf8(error.what());
}

QString userDescription(std::exception_ptr error)
{
    return withError(error, [](const std::exception& e) { return userDescription(e); },
                     QStringLiteral("Unknown error."));
}

} // namespace tolvane::PlatformErrors
