#pragma once
// The client of the server's resume-on-restart routes: list the sessions
// marked to reopen after a restart, mark or unmark one, resume one now, and
// carry out a session menu's resume-on-restart choice. One request per call;
// nothing is kept, logged or retried. A failure inside the client (transport,
// a status outside 2xx, an answer that does not decode, a missing "ok")
// passes on as the client's APIError; a well-formed answer with "ok" false
// throws ResumeOnRestartError with the answer's "error" (also when empty),
// else the operation's fixed text.

#include "TolvaneKit/models/sessionactions/ResumeOnRestartMenuChoice.h"
#include "TolvaneKit/models/sessionactions/SessionResumeOnRestart.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace tolvane {

class ResumeOnRestartError : public std::runtime_error {
public:
    explicit ResumeOnRestartError(QString message);
    const QString& message() const { return m_message; }
    /// Exactly the message.
    const QString& errorDescription() const { return m_message; }

private:
    QString m_message;
};

class ResumeOnRestartAPI {
public:
    explicit ResumeOnRestartAPI(APIClient client) : m_client(std::move(client)) {}
    const APIClient& client() const { return m_client; }

    /// GET; the sessions, an empty list when the answer has none.
    QCoro::Task<QList<SessionResumeOnRestart>> list(CancellationToken token = CancellationToken::none()) const;
    /// POST {"machine","cli","id","enabled"}.
    QCoro::Task<void> set(QString machine, QString cli, QString id, bool enabled,
                          CancellationToken token = CancellationToken::none()) const;
    /// POST {"machine","cli","id"} to the resume-now path.
    QCoro::Task<void> resumeNow(QString machine, QString cli, QString id,
                                CancellationToken token = CancellationToken::none()) const;
    /// turnOn / turnOff: `set` with true / false; resumeNow: `resumeNow`.
    QCoro::Task<void> apply(ResumeOnRestartMenuChoice choice, QString machine, QString cli, QString id,
                            CancellationToken token = CancellationToken::none()) const;

private:
    APIClient m_client;
};

} // namespace tolvane
