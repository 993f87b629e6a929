#pragma once
// The error of the provider subscription client: a short code and the text
// shown to the user.

#include <QtCore/QString>

#include <exception>
#include <string>

namespace tolvane {

class SubscriptionsError : public std::exception {
public:
    SubscriptionsError(QString code, QString message);

    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    /// The message, unchanged.
    QString errorDescription() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

    friend bool operator==(const SubscriptionsError& a, const SubscriptionsError& b)
    {
        return a.m_code == b.m_code && a.m_message == b.m_message;
    }

private:
    QString m_code;
    QString m_message;
    std::string m_what;
};

} // namespace tolvane
