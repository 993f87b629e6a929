#pragma once
// The owner's external MCP servers as the settings pane shows them: the list
// ("/api/home/mcp/servers"), adding and updating one (every key sent, an
// empty "secret" keeps the stored credential), switching one on or off,
// testing it, listing its tools and removing it. After a change the list is
// read again. Successes set `notice`; failures set `error`, clear `notice`,
// log one line and send one report (kind "settings_external_mcp_error")
// through the shared throttle. A credential never reaches a log line, report
// or shown text. An id goes into a path as one escaped segment; "", "." and
// ".." are refused before anything is sent. Main thread.

#include "TolvaneKit/models/mcp/ExternalMCPServer.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <optional>

namespace tolvane {

class ErrorOutbox;

class ExternalMCPStore final : public QObject {
    Q_OBJECT
public:
    ExternalMCPStore(APIClient client, ErrorOutbox* errors, QObject* parent = nullptr);

    const QList<ExternalMCPServer>& servers() const { return m_servers; }
    /// Tool names of each server listed so far (an empty list: listed, none).
    const QHash<QString, QStringList>& toolsByID() const { return m_tools; }
    bool loading() const { return m_loading; }
    bool isBusy(const QString& id) const { return m_busy.contains(id); }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& notice() const { return m_notice; }

    void load();
    /// `id` none adds a server; values are sent as given. Ends with `saveFinished`.
    void save(const std::optional<QString>& id, const ExternalMCPBody& body);
    void setEnabled(const ExternalMCPServer& server, bool enabled);
    void test(const ExternalMCPServer& server);
    void listTools(const ExternalMCPServer& server);
    void remove(const ExternalMCPServer& server);

Q_SIGNALS:
    void changed();
    void saveFinished(bool saved);

private:
    QCoro::Task<void> loadNow(CancellationToken token);
    QCoro::Task<bool> saveNow(std::optional<QString> id, ExternalMCPBody body, CancellationToken token);
    /// Sets the texts and logs and reports; false when the store went away meanwhile.
    QCoro::Task<bool> fail(std::exception_ptr error, QString action, QStringList secrets, CancellationToken token);

    APIClient m_client;
    ErrorOutbox* m_errors;
    QList<ExternalMCPServer> m_servers;
    QHash<QString, QStringList> m_tools;
    QSet<QString> m_busy;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    quint64 m_loadGeneration = 0;
};

} // namespace tolvane
