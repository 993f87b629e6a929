#pragma once
// The one error of CLI management: a full sentence for the owner, the
// server's form problems, the HTTP status (0 without an answer) and the
// server's machine-readable reason. `from` reads a failed answer: the message
// follows the shared failure classification, the code is the body's "code"
// when it has one, else "not_authenticated" / "server_unavailable".

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <exception>
#include <optional>
#include <stdexcept>

namespace tolvane {

class HarnessManageError : public std::runtime_error {
public:
    HarnessManageError(QString message, QStringList errors = {}, int status = 0, std::optional<QString> code = std::nullopt);

    static HarnessManageError from(int status, const QByteArray& body);
    /// The transport failed: "Tolvane is not answering. Your last view is kept.", code "server_unavailable".
    static HarnessManageError unavailable(int status = 0);
    /// "You are signed out. Sign in again.", code "not_authenticated".
    static HarnessManageError signedOut(int status);
    /// Any failure as this error: itself when it is one, else its owner's
    /// text with no problems, status 0 and no code.
    static HarnessManageError of(const std::exception_ptr& failure);

    const QString& message() const { return m_message; }
    const QStringList& errors() const { return m_errors; }
    int status() const { return m_status; }
    const std::optional<QString>& code() const { return m_code; }
    QString errorDescription() const { return m_message; }

    /// The server takes the change only from a signed-in browser session.
    bool needsBrowserSession() const;
    /// "The server only accepts these changes from a signed-in Tolvane browser session."
    static const QString& browserSessionText();

    friend bool operator==(const HarnessManageError& a, const HarnessManageError& b)
    {
        return a.m_message == b.m_message && a.m_errors == b.m_errors && a.m_status == b.m_status && a.m_code == b.m_code;
    }

private:
    QString m_message;
    QStringList m_errors;
    int m_status;
    std::optional<QString> m_code;
};

} // namespace tolvane
