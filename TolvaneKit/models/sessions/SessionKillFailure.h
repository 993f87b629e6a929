#pragma once
// The error raised when the server refuses a kill (a status outside 2xx, or
// an answer whose `ok` is not true).

#include "TolvaneKit/models/sessions/SessionKillResponse.h"

#include <QtCore/QString>

#include <exception>
#include <string>

namespace tolvane {

class SessionKillFailure : public std::exception {
public:
    SessionKillFailure(int statusCode, SessionKillResponse response);

    int statusCode() const { return m_statusCode; }
    const SessionKillResponse& response() const { return m_response; }

    /// `response.error` when present (even empty), else "The session could not
    /// be killed."; then " (code)" when `response.code` is present and not
    /// empty. The status code is never part of the text.
    QString errorDescription() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_statusCode;
    SessionKillResponse m_response;
    std::string m_what;
};

} // namespace tolvane
