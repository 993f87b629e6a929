/*
 * Builds the exception for requests that fail below HTTP and supplies fixed English texts for its
 * codes. The constructor looks nothing up, so the thrower passes either defaultDescription(code)
 * or its own wording.
 */
#include "TolvaneKit/networking/transport/URLError.h"

namespace tolvane {

// The base class is initialised first, so what() gets its UTF-8 copy before the move empties the
// parameter.
URLError::URLError(int code, QString description)
    : std::runtime_error(description.toStdString())
    , m_code(code)
    , m_description(std::move(description))
{
}

QString URLError::defaultDescription(int code)
{
    switch (code) {
    case cancelled: return QStringLiteral("cancelled");
    // URLSession::failureOf uses its own text for this code, since there it means a refused
    // redirect.
    case badURL: return QStringLiteral("unsupported URL");
    case timedOut: return QStringLiteral("The request timed out.");
    case unsupportedURL: return QStringLiteral("unsupported URL");
    case cannotFindHost: return QStringLiteral("A server with the specified hostname could not be found.");
    case cannotConnectToHost: return QStringLiteral("Could not connect to the server.");
    case networkConnectionLost: return QStringLiteral("The network connection was lost.");
    case httpTooManyRedirects: return QStringLiteral("too many HTTP redirects");
    case notConnectedToInternet: return QStringLiteral("The Internet connection appears to be offline.");
    case badServerResponse: return QStringLiteral("The server returned an invalid response.");
    case secureConnectionFailed: return QStringLiteral("A TLS error caused the secure connection to fail.");
    case dataLengthExceedsMaximum: return QStringLiteral("The answer was too large.");
    // Also reached by listed codes without a case, such as dataNotAllowed (-1020).
    default: return QStringLiteral("An unknown error occurred.");
    }
}

} // namespace tolvane
