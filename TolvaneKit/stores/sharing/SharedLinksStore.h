#pragma once
// Every public share link of the account, as the "Shared links" pane shows
// it: the list ("/api/home/sessions/share?all=1"), revoking one link and
// revoking all (POST "/api/home/sessions/share"). A successful revoke sets
// `notice` ("Link revoked." or "All active links were revoked.") and reloads;
// a reload clears `error` but keeps the notice. A failure sets `error`,
// clears `notice`, keeps the list, logs one line ("Shared links <action>
// failed: <text>") and sends one report (kind "settings_shared_links_error")
// through the application's throttled outbox. The newest-started load wins
// and `loading` clears when the last load ends. Tokens never reach a log
// line or a report. Main thread.

#include "TolvaneKit/models/sharing/WorkspaceShareLink.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>

#include <optional>

namespace tolvane {

class ErrorOutbox;

class SharedLinksStore final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* reportKind = "settings_shared_links_error";

    SharedLinksStore(APIClient client, ErrorOutbox* errors, QObject* parent = nullptr);

    const QList<WorkspaceShareLink>& links() const { return m_links; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& notice() const { return m_notice; }
    /// Whether any link's status is exactly "active".
    bool hasActiveLink() const;

    void load();
    void revoke(const QString& token);
    void revokeAll();

    /// The same work, awaitable (tests and callers that chain).
    QCoro::Task<void> loadNow(CancellationToken token = CancellationToken::none());
    QCoro::Task<void> mutateNow(WorkspaceShareMutationRequest request, QString action,
                                CancellationToken token = CancellationToken::none());

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> fail(std::exception_ptr error, QString action, QStringList secrets);

    APIClient m_client;
    ErrorOutbox* m_errors;
    QList<WorkspaceShareLink> m_links;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    quint64 m_loadGeneration = 0;
    int m_loadsRunning = 0;
};

} // namespace tolvane
