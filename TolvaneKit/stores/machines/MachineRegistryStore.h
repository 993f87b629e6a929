#pragma once
// The observable store of the owner's machine list. It fetches GET
// "/api/home/machines", keeps the last list it got, derives the ordered list
// the application shows (the home server always first), answers per-machine
// questions, applies connection changes at once, and publishes every derived
// list to the process-wide registry snapshot, whose only writer it is.
//
// Main thread only. A refresh that fails keeps the rows and sets `error`; a
// refresh that completes after a newer one already applied its result is
// dropped, so an older answer never overwrites a newer one.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/MachineID.h"
#include "TolvaneKit/models/machines/MachineHealth.h"
#include "TolvaneKit/models/machines/MachineRegistryResponse.h"
#include "TolvaneKit/models/machines/MachineRow.h"
#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvane {

class MachineRegistryStore : public QObject {
    Q_OBJECT
public:
    /// Fetches and decodes GET "/api/home/machines"; throws the request's error.
    using Fetch = std::function<QCoro::Task<MachineRegistryResponse>(CancellationToken token)>;

    /// Empty lists, no error; publishes nothing. The list comes from `client`.
    explicit MachineRegistryStore(APIClient client, QObject* parent = nullptr);
    /// Starts from the given lists and publishes `rows` unchanged (not the
    /// derived list) as a local list.
    MachineRegistryStore(APIClient client, QList<MachineRow> rows, QList<MachineHealth> health,
                         QObject* parent = nullptr);
    /// The same with a fetch of one's own (canned lists, tests).
    explicit MachineRegistryStore(Fetch fetch, QObject* parent = nullptr);
    MachineRegistryStore(Fetch fetch, QList<MachineRow> rows, QList<MachineHealth> health, QObject* parent = nullptr);

    /// GET "/api/home/machines" through `client`.
    static Fetch fetchWith(APIClient client);
    /// The same through a client made by `makeClient` for each read.
    static Fetch fetchPerUse(std::function<APIClient()> makeClient);

    const QList<MachineRow>& fetchedRows() const { return m_fetchedRows; }
    const QList<MachineHealth>& health() const { return m_health; }
    const std::optional<QString>& error() const { return m_error; }

    // Derived lists. `rows()` is kept and rebuilt only when the fetched rows
    // or the health list change; lookups by id use its index.
    /// The fetched rows (or, without any, one row per health entry), with the
    /// built-in server row in front when the list has none, ordered.
    const QList<MachineRow>& rows() const { return m_rows; }
    QList<MachineRow> readyRows() const;
    QList<MachineRow> homeRows() const;
    /// Ready rows other than the server whose sessions are polled.
    QList<MachineRow> polledHomeRows() const;
    QList<MachineRow> activePolledHomeRows() const;

    /// Fetches the list; never throws. `token` cancels it quietly.
    QCoro::Task<void> refresh(CancellationToken token = CancellationToken::none());
    /// Replaces the fetched rows and publishes the derived list as local.
    void seed(QList<MachineRow> rows);
    /// Keeps the health list; publishes nothing.
    void applyHealth(QList<MachineHealth> health);
    /// Applies a connection change the home server confirmed. Nothing at all
    /// for "server"; otherwise edits the first fetched row with this key (if
    /// any) and publishes the derived list without changing `loaded`.
    void updateConnection(const QString& key, bool disconnected, const std::optional<QString>& disconnectedAt);

    std::optional<MachineRow> row(const MachineID& id) const;
    QString name(const MachineID& id) const;
    QString shortName(const MachineID& id) const;
    QString symbol(const MachineID& id) const;
    std::optional<bool> isOnline(const MachineID& id) const;
    std::optional<qint64> latencyMs(const MachineID& id) const;
    std::optional<QString> errorText(const MachineID& id) const;
    std::optional<MachineRow> firstRow(MachineOS os) const;
    /// Ids of the ready rows, then every given id not among them.
    QList<MachineID> locations(const QList<MachineID>& including) const;
    bool isDisconnected(const MachineID& id) const;

    /// The display order: "server" first, then the smaller sort order, then
    /// names by the locale's case-insensitive collation; ties keep their order.
    static QList<MachineRow> ordered(QList<MachineRow> rows);

Q_SIGNALS:
    void fetchedRowsChanged();
    void healthChanged();
    void errorChanged();
    /// Rows `first`...`last` of `rows()` changed in place (same machines,
    /// same order).
    void rowsChanged(qsizetype first, qsizetype last);
    /// `rows()` gained, lost or reordered machines: read it again.
    void rowsReset();
    /// After any of the above.
    void changed();

private:
    void setFetchedRows(QList<MachineRow> rows);
    void setError(std::optional<QString> error);
    const MachineHealth* healthOf(const MachineID& id) const;
    void publish(bool fromServer) const;
    /// Derives `rows()` again and announces which rows changed.
    void rebuildRows();
    QList<MachineRow> deriveRows() const;

    Fetch m_fetch;
    QList<MachineRow> m_fetchedRows;
    QList<MachineHealth> m_health;
    std::optional<QString> m_error;
    QList<MachineRow> m_rows;
    QHash<QString, qsizetype> m_rowIndex; // raw id -> index in m_rows
    quint64 m_startedGeneration = 0;
    quint64 m_appliedGeneration = 0;
};

} // namespace tolvane
