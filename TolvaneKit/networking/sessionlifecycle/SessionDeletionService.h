#pragma once
// Deletes one saved session after the server has stopped it (when running)
// and made a private backup. A receipt that does not name the same session
// and confirm the backup is a failure: a session is never reported deleted
// without its backup.

#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

namespace tolvane {

class SessionDeletionService {
public:
    explicit SessionDeletionService(APIClient client) : m_client(std::move(client)) {}
    const APIClient& client() const { return m_client; }

    /// "The owner did not confirm this session and its private backup."
    static QString unconfirmedRefusal();

    /// POST "/api/home/delete-saved" with "stopFirst": true. Returns whether a
    /// running process was stopped first; an unconfirmed receipt throws
    /// `APIError::transport` with its "error" text, else the refusal above.
    QCoro::Task<bool> deleteSession(MachineID location, CLIKind cli, QString id,
                                    CancellationToken token = CancellationToken::none()) const;

    /// The exact body: machine, cli, id, "stopFirst": true.
    static QByteArray requestBody(const MachineID& location, const CLIKind& cli, const QString& id);

private:
    APIClient m_client;
};

} // namespace tolvane
