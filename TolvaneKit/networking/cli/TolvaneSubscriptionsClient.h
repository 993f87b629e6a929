#pragma once
// The home server's "/api/home/tolvane-subscriptions/" routes, sent on a URL
// session of the client's own with requests built and authorised by the
// `APIClient`. Non-GET requests carry "Origin"; bodies are text maps. A
// transport failure is "server_unavailable"; an answer that is a sign-in
// page, an HTML page, a non-2xx status or an envelope with "ok": false is
// read by `ServerFailure::classify`, the envelope's "code" and "error"
// taking precedence; a 2xx answer that does not decode is "bad_response".
// The user code and the sign-in link never reach a log line.

#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/networking/cli/TolvaneSubscriptionsServing.h"

#include <QtCore/QMap>

#include <memory>

namespace tolvane {

class URLSession;

class TolvaneSubscriptionsClient final : public TolvaneSubscriptionsServing {
public:
    /// `session` is not owned and must outlive the requests.
    TolvaneSubscriptionsClient(APIClient client, URLSession* session);
    /// A session the client keeps for as long as it lives.
    TolvaneSubscriptionsClient(APIClient client, std::shared_ptr<URLSession> session);

    QCoro::Task<SubscriptionStatus> status(MachineID machine, CancellationToken token) override;
    QCoro::Task<SubscriptionLoginStart> login(MachineID machine, QString provider, CancellationToken token) override;
    QCoro::Task<SubscriptionLoginState> loginState(QString loginId, CancellationToken token) override;
    QCoro::Task<void> cancel(QString loginId, CancellationToken token) override;
    QCoro::Task<void> logout(MachineID machine, QString provider, CancellationToken token) override;

private:
    APIClient m_client;
    std::shared_ptr<URLSession> m_owned;
    URLSession* m_session;
};

} // namespace tolvane
