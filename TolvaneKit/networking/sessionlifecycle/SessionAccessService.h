#pragma once
// Reading a session's recent output and killing its running process. Each
// call trusts the answer only when it names the same session; a kill must
// also confirm that the resumable history was kept.

#include "TolvaneKit/models/sessions/SessionAccessTarget.h"
#include "TolvaneKit/models/sessions/SessionKillResponse.h"
#include "TolvaneKit/models/sessions/SessionTailResponse.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

namespace tolvane {

class SessionAccessService {
public:
    explicit SessionAccessService(APIClient client) : m_client(std::move(client)) {}
    const APIClient& client() const { return m_client; }

    /// GET "/api/home/tail"; an answer with `ok` false or for another session
    /// throws `APIError::decoding` naming the full path with its query.
    QCoro::Task<SessionTailResponse> tail(SessionAccessTarget target,
                                          CancellationToken token = CancellationToken::none()) const;
    /// POST "/api/home/kill"; a refusal throws `SessionKillFailure`, a success
    /// without the exact echo and "preservedHistory": true throws
    /// `APIError::decoding` for "/api/home/kill".
    QCoro::Task<SessionKillResponse> kill(SessionAccessTarget target,
                                          CancellationToken token = CancellationToken::none()) const;

private:
    APIClient m_client;
};

} // namespace tolvane
