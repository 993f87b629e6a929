#pragma once
// The reading of a failed raw server answer (status, body, final path) for
// feature clients that make their own HTTP calls: the server said something,
// the server is not there, or the owner is signed out.

#include "TolvaneKit/networking/APIError.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

class ServerFailure {
public:
    enum class Case { server, unavailable, signedOut };

    static ServerFailure server(QString message) { return ServerFailure(Case::server, std::move(message)); }
    static ServerFailure unavailable() { return ServerFailure(Case::unavailable, {}); }
    static ServerFailure signedOut() { return ServerFailure(Case::signedOut, {}); }

    /// `status` is 0 when no HTTP answer came; `finalPath` is the path of the
    /// URL the answer finally came from, when known.
    static ServerFailure classify(qint64 status, const QByteArray& body, const std::optional<QString>& finalPath);

    Case kind() const { return m_case; }
    QString message() const;
    std::optional<QString> code() const;
    APIError apiError() const;

    static const QString& unavailableMessage();
    static const QString& unavailableCode();
    static const QString& signedOutMessage();

    friend bool operator==(const ServerFailure& a, const ServerFailure& b)
    {
        return a.m_case == b.m_case && (a.m_case != Case::server || a.m_text == b.m_text);
    }

private:
    ServerFailure(Case kind, QString text) : m_case(kind), m_text(std::move(text)) {}
    Case m_case;
    QString m_text;
};

} // namespace tolvane
