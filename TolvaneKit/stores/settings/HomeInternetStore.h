#pragma once
// The two Tailscale credentials the home server keeps, as the "Home internet"
// pane shows them: their status with the server's check
// ("/api/home/tailscale/keys?check=1"), saving pasted values (only non-empty
// ones are sent), removing one, searching the owner's password manager and
// importing from a chosen item (the values go server to server, never
// through the app). A save or removal answer without both statuses is
// followed by a reload. Successes set `notice`; failures set `error`, clear
// `notice`, log one line and send one report (kind
// "settings_home_internet_error") through the shared throttle. A pasted
// value never reaches a log line, a report or a shown text. Main thread.

#include "TolvaneKit/models/homeinternet/HomeInternetRecords.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QObject>

#include <optional>

namespace tolvane {

class ErrorOutbox;

class HomeInternetStore final : public QObject {
    Q_OBJECT
public:
    HomeInternetStore(APIClient client, ErrorOutbox* errors, QObject* parent = nullptr);

    const std::optional<HomeInternetState>& state() const { return m_state; }
    const QList<VaultKeyItem>& searchItems() const { return m_items; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& notice() const { return m_notice; }

    void load();
    void save(const std::optional<QString>& authKey, const std::optional<QString>& apiToken);
    /// "authKey" or "apiToken".
    void remove(const QString& name);
    void searchVault(const QString& query);
    /// Ends with `importFinished` whatever the outcome.
    void importVaultItem(const QString& name, const std::optional<QString>& authField, const std::optional<QString>& tokenField);

Q_SIGNALS:
    void changed();
    void importFinished();

private:
    QCoro::Task<void> loadNow(CancellationToken token);
    QCoro::Task<void> applyReply(HomeInternetReply reply, CancellationToken token);
    QCoro::Task<bool> fail(std::exception_ptr error, QString action, QStringList secrets, CancellationToken token);
    void refuse(const QString& text);

    APIClient m_client;
    ErrorOutbox* m_errors;
    std::optional<HomeInternetState> m_state;
    QList<VaultKeyItem> m_items;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    quint64 m_loadGeneration = 0;
};

} // namespace tolvane
