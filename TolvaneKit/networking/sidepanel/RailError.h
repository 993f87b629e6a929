#pragma once
// The side panel client's failure: one message, shown to the owner as it is.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>

namespace tolvane {

class RailError : public std::exception {
public:
    explicit RailError(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

    const QString& message() const { return m_message; }
    /// The message itself.
    const QString& errorDescription() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

    bool operator==(const RailError& other) const { return m_message == other.m_message; }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace tolvane
