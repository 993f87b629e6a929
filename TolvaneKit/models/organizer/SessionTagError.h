#pragma once
// The failure of the feature clients that read refused answers themselves
// (session tags, machine display names, RUDEZ links, share links, account
// profile): the owner's text, a machine-readable reason and the HTTP status.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>
#include <optional>

namespace tolvane {

class SessionTagError : public std::exception {
public:
    SessionTagError(QString message, std::optional<QString> code, int status);

    /// The user text, shown as it is.
    const QString& message() const { return m_message; }
    /// The server's "code", or "not_authenticated" / "server_unavailable".
    const std::optional<QString>& code() const { return m_code; }
    /// The HTTP status of the answer; 0 when there was none.
    int status() const { return m_status; }

    const QString& errorDescription() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

    /// The failure of a refused answer, classified by `ServerFailure`: the
    /// server's own message, the signed-out text or the not-answering text,
    /// with the body's "code" text when the body is an object whose "error"
    /// and "code" are texts (or absent), else the classification's default.
    static SessionTagError from(int status, const QByteArray& body);

    friend bool operator==(const SessionTagError& a, const SessionTagError& b)
    {
        return a.m_message == b.m_message && a.m_code == b.m_code && a.m_status == b.m_status;
    }

private:
    QString m_message;
    std::optional<QString> m_code;
    int m_status;
    QByteArray m_what;
};

} // namespace tolvane
