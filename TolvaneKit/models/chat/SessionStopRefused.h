#pragma once
// The error of a stop that the server refused.

#include <QtCore/QString>

#include <optional>
#include <stdexcept>

namespace tolvane {

class SessionStopRefused : public std::runtime_error {
public:
    explicit SessionStopRefused(std::optional<QString> description);

    /// The reply's error, else its message, else "The session did not stop.".
    static SessionStopRefused from(const std::optional<QString>& error, const std::optional<QString>& message);

    const std::optional<QString>& errorDescription() const { return m_description; }
    QString localizedDescription() const { return m_description.value_or(QString()); }

private:
    std::optional<QString> m_description;
};

} // namespace tolvane
