#pragma once
// The failure of a Computer request as the Computer client reads it: a
// machine-readable code ("network", "request_failed", "bad_answer" or the
// server's own) and the finished sentence the owner sees.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>

namespace tolvane {

class ComputerError : public std::exception {
public:
    ComputerError(QString code, QString message)
        : m_code(std::move(code)), m_message(std::move(message)), m_what(m_message.toUtf8())
    {
    }

    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    /// What callers show: the message.
    const QString& localizedDescription() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

    friend bool operator==(const ComputerError& a, const ComputerError& b)
    {
        return a.m_code == b.m_code && a.m_message == b.m_message;
    }

    static QString networkMessage() { return QStringLiteral("The Computer request did not reach Tolvane."); }
    static QString badAnswerMessage() { return QStringLiteral("Unexpected answer from the Computer service."); }

    /// The sentence to show for a caught failure: a Computer error's message,
    /// another exception's text, or the network sentence for anything else.
    static QString textOf(const std::exception_ptr& failure)
    {
        try {
            std::rethrow_exception(failure);
        } catch (const ComputerError& error) {
            return error.localizedDescription();
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        } catch (...) {
            return networkMessage();
        }
    }

private:
    QString m_code;
    QString m_message;
    QByteArray m_what;
};

} // namespace tolvane
