#pragma once
// A request that failed below HTTP: no connection, a lost connection, a
// time-out, a TLS failure. Carries the network layer's own description.

#include <QtCore/QString>

#include <stdexcept>

namespace tolvane {

class TransportError : public std::runtime_error {
public:
    enum class Kind {
        timedOut,       // no progress within the request's time-out
        cannotConnect,  // the host refused or could not be reached
        connectionLost, // the connection closed mid-request
        cancelled,      // the request was aborted
        other,
    };

    TransportError(Kind kind, QString description, int networkCode = 0);

    Kind kind() const { return m_kind; }
    /// The network layer's text, e.g. "Host not found".
    const QString& description() const { return m_description; }
    /// The QNetworkReply::NetworkError value, 0 when unknown.
    int networkCode() const { return m_networkCode; }

private:
    Kind m_kind;
    QString m_description;
    int m_networkCode;
};

} // namespace tolvane
