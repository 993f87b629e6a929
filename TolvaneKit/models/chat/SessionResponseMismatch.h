#pragma once
// A server answer that reads but does not fit the question (an answer about
// another session, or one that says it failed). Its user text is "Unexpected
// response shape from <route>."; the detail is kept for logs only.

#include <QtCore/QString>

#include <stdexcept>

namespace tolvane {

class SessionResponseMismatch : public std::runtime_error {
public:
    SessionResponseMismatch(QString route, QString detail);

    const QString& route() const { return m_route; }
    const QString& detail() const { return m_detail; }
    /// "Unexpected response shape from " + route + ".".
    QString userText() const;

private:
    QString m_route;
    QString m_detail;
};

} // namespace tolvane
