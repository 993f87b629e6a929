#pragma once
// The one client of the owner's home server: a small immutable value that
// stores, views and feature APIs hold and copy freely. It knows the server's
// base URL, how to authorise a request, which network manager carries
// requests that do not take the resume road, the shared resume network
// policy (GETs), and whether it follows the service's move from its legacy
// origin to the public web origin.

#include "TolvaneKit/networking/AuthProvider.h"

#include <QtCore/QUrl>

#include <memory>

namespace tolvane {

class ResumeNetworkPolicy;
class URLSession;

class APIClient {
public:
    /// Every argument is required. `session` and `resumePolicy` are shared,
    /// not owned: both must outlive the client (the process-wide ones do).
    APIClient(QUrl baseURL, std::shared_ptr<const AuthProvider> auth, URLSession* session,
              ResumeNetworkPolicy* resumePolicy, bool followsMigratedAppOrigin);

    /// The process-wide session for requests that do not take the resume road:
    /// made on first use, at most 12 requests at a time to one host.
    static URLSession* defaultMutationSession();

    const QUrl& baseURL() const { return m_baseURL; }
    const std::shared_ptr<const AuthProvider>& auth() const { return m_auth; }
    URLSession* session() const { return m_session; }
    ResumeNetworkPolicy* resumePolicy() const { return m_resumePolicy; }
    bool followsMigratedAppOrigin() const { return m_followsMigratedAppOrigin; }

private:
    QUrl m_baseURL;
    std::shared_ptr<const AuthProvider> m_auth;
    URLSession* m_session;
    ResumeNetworkPolicy* m_resumePolicy;
    bool m_followsMigratedAppOrigin;
};

} // namespace tolvane
