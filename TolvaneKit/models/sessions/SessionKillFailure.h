#pragma once
// The error raised when the server refuses a kill (a status outside 2xx, or
// an answer whose `ok` is not true).

#include "TolvaneKit/models/sessions/SessionKillResponse.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>
#include <optional>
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

    /// Throws the failure of a refused kill: a status outside 200...299, or an
    /// answer whose `ok` is not true. An accepted answer still has to confirm
    /// the request (`SessionKillResponse::confirms`).
    static void throwIfRefused(int statusCode, const SessionKillResponse& response);
    /// The failure for an answer with a status outside 200...299 whose body
    /// was kept as bytes; none when the body is not a kill answer.
    static std::optional<SessionKillFailure> fromRefusedBody(int statusCode, const QByteArray& body);

private:
    int m_statusCode;
    SessionKillResponse m_response;
    std::string m_what;
};

} // namespace tolvane
