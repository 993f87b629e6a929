#pragma once
// A request that failed below HTTP. Codes follow the URL-loading convention
// the rest of the client reasons about (cancelled, timed out, cannot connect,
// connection lost, not connected, ...).

#include <QtCore/QString>

#include <stdexcept>

namespace tolvane {

class URLError : public std::runtime_error {
public:
    enum Code : int {
        unknown = -1,
        cancelled = -999,
        badURL = -1000,         // also: a redirect to another origin, refused
        timedOut = -1001,
        unsupportedURL = -1002,
        cannotFindHost = -1003,
        cannotConnectToHost = -1004,
        networkConnectionLost = -1005,
        httpTooManyRedirects = -1007,
        notConnectedToInternet = -1009,
        badServerResponse = -1011,
        dataNotAllowed = -1020,
        internationalRoamingOff = -1018,
        secureConnectionFailed = -1200,
        dataLengthExceedsMaximum = -1103, // the answer's body passed its limit
    };

    URLError(int code, QString description);

    int code() const { return m_code; }
    /// The platform's description of the failure (already a sentence).
    const QString& localizedDescription() const { return m_description; }

    static QString defaultDescription(int code);

private:
    int m_code;
    QString m_description;
};

} // namespace tolvane
