#pragma once
// The client of "/api/home/account-profile": a plain read, a read of newer
// machine names only ("?machinesAfter=M"), a long-held read
// ("?after=R&wait=1&machinesAfter=M", answered once something newer than R
// or M exists) and an update (PUT of an `AccountProfilePatch`, never with a
// revision). Every request has a 40 second time-out.
//
// Failures: a cancelled request is `APIError::cancelled`; a request that did
// not complete (time-out, no connection) is the not-answering
// `SessionTagError`; a refused answer is `SessionTagError::from`; an answer
// that does not decode is the `JsonError` with its key path; {"ok": false}
// is "Profile response was not confirmed." with the answer's status. A
// failure to authorise the request is thrown on unchanged.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/account/AccountProfile.h"
#include "TolvaneKit/models/account/AccountProfilePatch.h"
#include "TolvaneKit/networking/APIClient.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvane {

class AccountProfileAPI {
public:
    static constexpr qint64 kRequestTimeoutMs = 40'000;

    /// Requests run on `session` (not owned; none: the client's default
    /// mutation session, whose GETs take the resume road). `timeoutMs` is
    /// the time-out of every request (tests shorten it).
    AccountProfileAPI(APIClient client, URLSession* session = nullptr, qint64 timeoutMs = kRequestTimeoutMs);

    const APIClient& client() const { return m_client; }

    /// GET: with `after` the held read, with `machinesAfter` alone the
    /// immediate read of newer machines, with neither the plain read.
    QCoro::Task<AccountProfileResponse> index(std::optional<qint64> after, std::optional<qint64> machinesAfter,
                                              CancellationToken token = CancellationToken::none()) const;
    /// PUT the patch ("Content-Type" and "Origin" set, no query).
    QCoro::Task<AccountProfileResponse> update(AccountProfilePatch patch,
                                               CancellationToken token = CancellationToken::none()) const;

    /// "Profile response was not confirmed."
    static const QString& notConfirmedMessage();

private:
    static QCoro::Task<AccountProfileResponse> request(APIClient client, URLSession* session, qint64 timeoutMs,
                                                       QString method, std::optional<qint64> after,
                                                       std::optional<qint64> machinesAfter,
                                                       std::optional<AccountProfilePatch> patch, CancellationToken token);

    APIClient m_client;
    URLSession* m_session;
    qint64 m_timeoutMs;
};

} // namespace tolvane
