#pragma once
// The share links of one session on "/api/home/sessions/share": list them
// (GET with machine, cli and id), create one ({machine, cli, id, title,
// expires}; no "action") and revoke one ({"action": "revoke", "token"}).
// Each call is one request through the given URL session: no retry, no
// joining. "Origin" and "Content-Type" go only with a body. Failures are
// SessionTagError: no answer at all (a cancelled call included) reads
// "Tolvane is not answering. Your last view is kept." with status 0; a 2xx
// answer of the wrong shape reads "Unexpected answer from " + the route's
// path (with its query) + "."; any other answer is classified from its
// status and body. A failure to authorise the request passes on unchanged.

#include "TolvaneKit/models/organizer/SessionTagIdentity.h"
#include "TolvaneKit/models/sharing/ShareLink.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

namespace tolvane {

class ShareLinkAPI {
public:
    /// `session` is not owned; it must outlive every call.
    ShareLinkAPI(APIClient client, URLSession* session);

    const APIClient& client() const { return m_client; }

    QCoro::Task<QList<ShareLink>> list(SessionTagIdentity session, CancellationToken token = CancellationToken::none()) const;
    /// The new link's address as the server gives it.
    QCoro::Task<QString> create(SessionTagIdentity session, QString title, ShareLinkExpiry expires,
                                CancellationToken token = CancellationToken::none()) const;
    QCoro::Task<void> revoke(QString shareToken, CancellationToken token = CancellationToken::none()) const;

    /// The exact request bodies (member order kept).
    static QByteArray createBody(const SessionTagIdentity& session, const QString& title, ShareLinkExpiry expires);
    static QByteArray revokeBody(const QString& shareToken);

private:
    APIClient m_client;
    URLSession* m_session;
};

} // namespace tolvane
