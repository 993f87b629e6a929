#pragma once
// The state of the "Add or manage CLIs" screen: the machines x CLIs matrix
// as last read (or the settings status cache's saved copy until the first
// read succeeds), whether a read runs, the last failure and success message,
// and the CLIs with a request in flight. It installs a listed CLI, saves a
// custom CLI, hides, shows and removes CLIs through the management client;
// after a change to the set of CLIs it runs the host's `changed` action (the
// catalogue refresh) and reads the matrix again. Every failure is shown,
// logged ("harness <area> failed: …") and reported through the error outbox
// ("cli_connections_<area>_error"). Main thread; signals fire only on a real
// change (`busyChanged` on every insertion and removal).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/harness/CustomHarnessForm.h"
#include "TolvaneKit/models/harness/HarnessManageError.h"
#include "TolvaneKit/models/harness/HarnessMatrix.h"
#include "TolvaneKit/networking/harness/HarnessManageAPI.h"

#include <QtCore/QObject>
#include <QtCore/QSet>

#include <functional>
#include <optional>

namespace tolvane {

class Clock;
class ErrorOutbox;
class HarnessCatalogStore;
class SettingsStatusPrefetch;

class HarnessManageStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 followIntervalMs = 3'000;
    static constexpr int followReads = 40;

    using Changed = std::function<QCoro::Task<void>()>;
    struct Services {
        /// The catalogue whose CLIs the rows show while no matrix of this store is read.
        HarnessCatalogStore* catalog = nullptr;
        /// The saved copy to paint from (none: no saved copy).
        SettingsStatusPrefetch* prefetch = nullptr;
        ErrorOutbox* errors = nullptr;
        Clock* clock = nullptr;
        /// The machines while no matrix is held (default: the machine registry's).
        std::function<QList<HarnessMachine>()> fallbackMachines;
    };

    HarnessManageStore(APIClient client, Changed changed, Services services, QObject* parent = nullptr);

    const std::optional<HarnessMatrix>& matrix() const { return m_matrix; }
    bool painted() const { return m_painted; }
    bool loading() const { return m_loading; }
    const std::optional<HarnessManageError>& error() const { return m_error; }
    const std::optional<QString>& notice() const { return m_notice; }
    const QSet<QString>& busy() const { return m_busy; }
    const HarnessManageAPI& api() const { return m_api; }
    Clock& clock() const { return *m_services.clock; }
    ErrorOutbox* errors() const { return m_services.errors; }
    HarnessCatalogStore& catalogStore() const { return *m_services.catalog; }

    QList<HarnessMachine> machines() const;
    /// The machines while no matrix is held.
    QList<HarnessMachine> fallbackMachines() const { return m_services.fallbackMachines(); }
    QList<HarnessProfile> rows() const;
    bool refreshing() const;
    QStringList takenIds() const;

    /// The machines of the machine registry snapshot.
    static QList<HarnessMachine> registryMachines();

    QCoro::Task<void> load(bool refresh);
    /// Reads every 3 s while the server refreshes, at most 40 times.
    QCoro::Task<void> followRefresh(CancellationToken token);
    QCoro::Task<void> install(HarnessMachine machine, HarnessProfile cli);
    /// None when saved, else the problems to show.
    QCoro::Task<std::optional<QStringList>> save(CustomHarnessForm form);
    QCoro::Task<void> setHidden(HarnessProfile cli, bool hidden);
    QCoro::Task<void> remove(HarnessProfile cli);

    /// Reads done by this store (tests).
    int readsDone() const { return m_reads; }

Q_SIGNALS:
    void matrixChanged();
    void loadingChanged();
    void errorChanged();
    void noticeChanged();
    void busyChanged();

private:
    void setMatrix(std::optional<HarnessMatrix> matrix, bool painted);
    void setLoading(bool loading);
    void setError(std::optional<HarnessManageError> error);
    void setNotice(std::optional<QString> notice);
    void markBusy(const QString& id, bool busy);
    void fail(const std::exception_ptr& failure, const QString& area);
    QCoro::Task<void> afterChange();
    using ChangeSend = std::function<QCoro::Task<void>(const HarnessManageAPI& api)>;
    /// Marks `id` busy and runs what `send` starts on a copy of the client;
    /// on success shows `done` and reads the matrix again.
    QCoro::Task<void> change(QString id, QString done, ChangeSend send);

    HarnessManageAPI m_api;
    Changed m_changed;
    Services m_services;
    std::optional<HarnessMatrix> m_matrix;
    bool m_painted = false;
    bool m_loading = false;
    std::optional<HarnessManageError> m_error;
    std::optional<QString> m_notice;
    QSet<QString> m_busy;
    int m_reads = 0;
};

} // namespace tolvane
