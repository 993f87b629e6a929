#include "TolvaneKit/networking/APIClient.h"

#include "TolvaneKit/networking/NetworkSessions.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkAccessManager>

namespace tolvane {

APIClient::APIClient(QUrl baseURL, std::shared_ptr<const AuthProvider> auth, QNetworkAccessManager* session,
                     ResumeNetworkPolicy* resumePolicy, bool followsMigratedAppOrigin)
    : m_baseURL(std::move(baseURL))
    , m_auth(std::move(auth))
    , m_session(session)
    , m_resumePolicy(resumePolicy)
    , m_followsMigratedAppOrigin(followsMigratedAppOrigin)
{
}

QNetworkAccessManager* APIClient::defaultMutationSession()
{
    static QNetworkAccessManager* session = [] {
        auto* manager = new QNetworkAccessManager;
        NetworkSessions::harden(*manager);
        if (auto* app = QCoreApplication::instance(); app && manager->thread() != app->thread())
            manager->moveToThread(app->thread());
        return manager; // lives as long as the process
    }();
    return session;
}

} // namespace tolvane
