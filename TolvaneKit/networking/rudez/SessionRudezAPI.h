#pragma once
// The two calls of a session's RUDEZ link: read its state with the choices
// for a new or a connected RUDEZ (GET "/api/home/session-rudez?machine=&cli=&id="),
// and change it (PUT "/api/home/session-rudez"). Failures are SessionTagError:
// no answer at all (a cancelled call included) reads "Tolvane is not
// answering. Your last view is kept."; an `ok` false answer gives its error
// or "The RUDEZ link could not be loaded." / "… saved.". A failure to
// authorise the request passes on unchanged.

#include "TolvaneKit/models/organizer/SessionTagIdentity.h"
#include "TolvaneKit/models/rudez/SessionRudez.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

namespace tolvane {

class SessionRudezAPI {
public:
    /// `session` is not owned; it must outlive every call.
    SessionRudezAPI(APIClient client, URLSession* session);

    QCoro::Task<SessionRudezState> state(SessionTagIdentity session,
                                         CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<SessionRudezState> apply(SessionRudezChange change, SessionTagIdentity session,
                                         CancellationToken token = CancellationToken::none()) const;

private:
    APIClient m_client;
    URLSession* m_session;
};

} // namespace tolvane
