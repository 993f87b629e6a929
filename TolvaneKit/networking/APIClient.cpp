#include "TolvaneKit/networking/APIClient.h"

#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

namespace tolvane {

APIClient::APIClient(QUrl baseURL, std::shared_ptr<const AuthProvider> auth, URLSession* session,
                     ResumeNetworkPolicy* resumePolicy, bool followsMigratedAppOrigin)
    : m_baseURL(std::move(baseURL))
    , m_auth(std::move(auth))
    , m_session(session)
    , m_resumePolicy(resumePolicy)
    , m_followsMigratedAppOrigin(followsMigratedAppOrigin)
{
}

URLSession* APIClient::defaultMutationSession()
{
    static URLSession* session = [] {
        URLSessionConfiguration configuration;
        configuration.maxConnectionsPerHost = 12;
        auto* s = new URLSession(configuration);
        if (auto* app = QCoreApplication::instance(); app && s->thread() != app->thread()) s->moveToThread(app->thread());
        return s; // lives as long as the process
    }();
    return session;
}

} // namespace tolvane
