#pragma once
// The error of the desktop's hand-built calls to the home server.

#include <QtCore/QString>

#include <stdexcept>

namespace tolvane {

class FleetError : public std::runtime_error {
public:
    enum class Case { http, noToken, untrustedFile };

    /// A non-2xx answer: "fleet API <status>: <body>".
    static FleetError http(int status, QString body);
    /// No stored session: "Sign in to Tolvane to continue."
    static FleetError noToken();
    /// The token file failed the ownership and permission checks; `notice`
    /// names it and says why ("Refused …: it is a symbolic link.").
    static FleetError untrustedFile(QString notice);

    Case kind() const { return m_case; }
    int status() const { return m_status; }
    const QString& body() const { return m_body; }
    QString errorDescription() const;

    friend bool operator==(const FleetError& a, const FleetError& b)
    {
        return a.m_case == b.m_case && a.m_status == b.m_status && a.m_body == b.m_body;
    }

private:
    FleetError(Case kind, int status, QString body);
    Case m_case;
    int m_status;
    QString m_body;
};

} // namespace tolvane
