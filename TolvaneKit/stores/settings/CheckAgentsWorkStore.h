#pragma once
// The state and operations of the "Check agents' work" settings pane: the
// verification settings being edited, the spend, the nightly full-suite
// report and one model list per checking role, read from "/api/verify/".
//
// `load()` reads the settings first (a failure stops it there), then the
// spend, the report and the three catalogues in turn; each failure is shown
// by its own text and reported under its own area. `save()` PUTs the edited
// settings whole and reloads; a failed save keeps every edit. Edits change
// only the local copy. A request cut short because the store went away is
// neither shown nor reported. Main thread.

#include "TolvaneKit/models/verify/VerifyRecords.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QHash>
#include <QtCore/QObject>

#include <optional>

namespace tolvane {

class ErrorOutbox;

class CheckAgentsWorkStore final : public QObject {
    Q_OBJECT
public:
    CheckAgentsWorkStore(APIClient client, ErrorOutbox* errors, QObject* parent = nullptr);

    const VerifySettings& settings() const { return m_settings; }
    /// The owner's edit of the local copy (nothing is sent).
    void setSettings(const VerifySettings& settings);
    const VerifySpend& spend() const { return m_spend; }
    const std::optional<VerifyFullSuite>& fullSuite() const { return m_fullSuite; }
    const std::optional<VerifyClassCounts>& fullSuiteClasses() const { return m_classes; }
    const QList<VerifyFailureBacklog>& fullSuiteBacklog() const { return m_backlog; }
    /// The merged catalogue of "judge", "reviewer" or "tuning" (empty until read).
    QList<VerifyModel> catalog(const QString& role) const { return m_catalogs.value(role); }

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    /// Editing controls and actions are disabled while this is true.
    bool busy() const { return m_loading || m_saving; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    const std::optional<QString>& spendError() const { return m_spendError; }
    const std::optional<QString>& fullSuiteError() const { return m_fullSuiteError; }
    /// "Judge: …" lines of the roles that failed, joined by " · ".
    const std::optional<QString>& catalogStatus() const { return m_catalogStatus; }
    /// "Saving…", "Settings saved successfully." or "Save failed: …".
    const std::optional<QString>& status() const { return m_status; }

    /// Reads everything again (the pane's appearance, "Reload", the retry).
    void load();
    /// "Refresh Models": the three catalogues with refresh=1.
    void refreshModels();
    /// "Save settings".
    void save();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> loadAll(CancellationToken token);
    QCoro::Task<void> loadCatalogs(bool refresh, CancellationToken token);
    void report(const QString& area, const std::exception_ptr& error);

    APIClient m_client;
    ErrorOutbox* m_errors;
    VerifySettings m_settings;
    VerifySpend m_spend;
    std::optional<VerifyFullSuite> m_fullSuite;
    std::optional<VerifyClassCounts> m_classes;
    QList<VerifyFailureBacklog> m_backlog;
    QHash<QString, QList<VerifyModel>> m_catalogs;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_loadError;
    std::optional<QString> m_spendError;
    std::optional<QString> m_fullSuiteError;
    std::optional<QString> m_catalogStatus;
    std::optional<QString> m_status;
};

} // namespace tolvane
