#pragma once
// The domain and code an error reports as, from one fixed table, and the
// owner's text of any error. Transport failures keep "NSURLErrorDomain" and
// their URL-loading code (-1001 timed out, -1004 cannot connect, ...).

#include <QtCore/QString>

#include <exception>

namespace tolvane {

struct PlatformError {
    QString domain;
    qint64 code = 0;

    bool operator==(const PlatformError&) const = default;
};

namespace PlatformErrors {

inline const QString urlDomain = QStringLiteral("NSURLErrorDomain");

/// URLError: "NSURLErrorDomain" and its code. APIError: "TolvaneKit.APIError"
/// with httpStatus 0, transport 1, notAuthenticated 2, serverRestarting 3,
/// cancelled 4, badURL 5, decoding 6, tooLarge 7. CancelledError:
/// "TolvaneKit.CancelledError" 1. JsonError: "TolvaneKit.JsonError" 0.
/// Anything else: "TolvaneKit.Error" 0.
PlatformError of(const std::exception& error);
PlatformError of(std::exception_ptr error);

/// The owner's text of an error: APIError's description, URLError's
/// platform text, else the error's own text.
QString userDescription(const std::exception& error);
QString userDescription(std::exception_ptr error);

} // namespace PlatformErrors

} // namespace tolvane
