/*
 * Turns two inputs, the fetched rows and the health list, into one ordered list with an index by
 * id. Changes to the fetched rows pass through setFetchedRows() and health changes through
 * applyHealth(); both call rebuildRows(), which derives the list again and signals the smallest
 * change it can describe. refresh(), seed() and updateConnection() then push the derived list to
 * the process-wide snapshot. Per-machine questions look at the derived row first and, for online
 * state, latency and error text, at the health list next.
 */
#include "TolvaneKit/stores/machines/MachineRegistryStore.h"

#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <QtCore/QCollator>
#include <QtCore/QPointer>

#include <algorithm>

namespace tolvane {

MachineRegistryStore::MachineRegistryStore(APIClient client, QObject* parent)
    : MachineRegistryStore(fetchWith(std::move(client)), parent)
{
}

MachineRegistryStore::MachineRegistryStore(APIClient client, QList<MachineRow> rows, QList<MachineHealth> health,
                                           QObject* parent)
    : MachineRegistryStore(fetchWith(std::move(client)), std::move(rows), std::move(health), parent)
{
}

namespace {

// Client and token are taken by value, so the coroutine frame owns them for as long as the request
// runs.
QCoro::Task<MachineRegistryResponse> machineRegistryRead(APIClient client, CancellationToken token)
{
    const Endpoint endpoint = Endpoint::railPath(QStringLiteral("/api/home/machines"));
    QCoro::Task<MachineRegistryResponse> request = client.get<MachineRegistryResponse>(endpoint, token);
    co_return co_await std::move(request);
}

} // namespace

MachineRegistryStore::Fetch MachineRegistryStore::fetchWith(APIClient client)
{
    // The lambda is no coroutine itself: it hands copies to machineRegistryRead(), so the returned
    // task does not depend on the lambda's captures staying alive.
    return [client](CancellationToken token) { return machineRegistryRead(client, std::move(token)); };
}

MachineRegistryStore::Fetch MachineRegistryStore::fetchPerUse(std::function<APIClient()> makeClient)
{
    // makeClient() runs at the start of every read, so a client built from changed settings is
    // picked up by the next refresh without a new store.
    return [makeClient](CancellationToken token) { return machineRegistryRead(makeClient(), std::move(token)); };
}

MachineRegistryStore::MachineRegistryStore(Fetch fetch, QObject* parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
{
    // With both lists empty this leaves rows() holding the built-in server row alone, so rows() is
    // not empty even before the first fetch.
    rebuildRows();
}

MachineRegistryStore::MachineRegistryStore(Fetch fetch, QList<MachineRow> rows, QList<MachineHealth> health,
                                           QObject* parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
    , m_fetchedRows(std::move(rows))
    , m_health(std::move(health))
{
    rebuildRows();
    MachineRegistrySnapshot::publish(m_fetchedRows, false);
}

// For example, "beta" (order 1), "Alpha" (order 1) and the server (order 9) come out as server,
// "Alpha", "beta": the server test comes before the sort order, and names count only between equal
// orders.
QList<MachineRow> MachineRegistryStore::ordered(QList<MachineRow> rows)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(rows.begin(), rows.end(), [&](const MachineRow& a, const MachineRow& b) {
        if (a.id.isServer() != b.id.isServer()) return a.id.isServer();
        if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
        return collator.compare(a.name, b.name) < 0;
    });
    return rows;
}

// Health entries shape the list only while there are no fetched rows. With no fetched rows and one
// health entry "a", the result is the server followed by "a", whose OS is unknown. Once fetched
// rows exist, health no longer adds machines but still answers isOnline(), latencyMs() and
// errorText().
QList<MachineRow> MachineRegistryStore::deriveRows() const
{
    QList<MachineRow> base = m_fetchedRows;
    if (base.isEmpty()) {
        base.reserve(m_health.size() + 1);
        for (const MachineHealth& h : m_health)
            base.append(MachineRow(MachineID(h.machineId), h.label, std::nullopt, MachineOS::unknown, QString(), 0,
                                   false, false));
    }
    const bool hasServer =
        std::any_of(base.cbegin(), base.cend(), [](const MachineRow& r) { return r.id.isServer(); });
    if (!hasServer) base.prepend(MachineRegistrySnapshot::builtinServerRow());
    return ordered(std::move(base));
}

QList<MachineRow> MachineRegistryStore::readyRows() const
{
    QList<MachineRow> out = rows();
    out.removeIf([](const MachineRow& r) { return !r.isReady(); });
    return out;
}

QList<MachineRow> MachineRegistryStore::homeRows() const
{
    QList<MachineRow> out = rows();
    out.removeIf([](const MachineRow& r) { return r.id.isServer(); });
    return out;
}

// Narrows readyRows(), and activePolledHomeRows() narrows this list in turn, so a stricter rule
// here reaches both lists.
QList<MachineRow> MachineRegistryStore::polledHomeRows() const
{
    QList<MachineRow> out = readyRows();
    out.removeIf([](const MachineRow& r) { return r.id.isServer() || !r.polledForSessions(); });
    return out;
}

QList<MachineRow> MachineRegistryStore::activePolledHomeRows() const
{
    QList<MachineRow> out = polledHomeRows();
    out.removeIf([](const MachineRow& r) { return r.disconnected; });
    return out;
}

QCoro::Task<void> MachineRegistryStore::refresh(CancellationToken token)
{
    // Numbered before the wait, so numbers follow the order of starting, not of finishing. If
    // refreshes 1 and 2 overlap and 2 finishes first, the applied number becomes 2 and 1 is
    // dropped because 1 < 2; if 1 finishes first, both are applied in turn.
    const quint64 generation = ++m_startedGeneration;
    // The store may be destroyed while the request is suspended. This pointer lives in the
    // coroutine frame and turns null then, so it must be tested before any member is touched.
    QPointer<MachineRegistryStore> self(this);
    std::optional<MachineRegistryResponse> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_fetch(token);
    } catch (...) {
        // Stored rather than handled here, so that success and failure both pass the checks below.
        failure = std::current_exception();
    }
    if (!self) co_return;
    // A newer refresh already applied its result: this one is older.
    if (generation < m_appliedGeneration) co_return;
    // Failures take the number as well, so an older success that arrives after a newer failure is
    // dropped too.
    m_appliedGeneration = generation;

    if (answer) {
        // An unchanged list raises no row signals, but the publish below still runs, since it is
        // what marks the snapshot as loaded.
        if (answer->rows != m_fetchedRows) setFetchedRows(std::move(answer->rows));
        setError(std::nullopt);
        publish(true);
        co_return;
    }
    const APIError error = APIError::from(failure);
    // A cancelled refresh leaves the previous error text as it was, neither setting nor clearing
    // it.
    if (error.kind() != APIError::Case::cancelled && !token.isCancelled()) setError(error.errorDescription());
    publish(false);
}

void MachineRegistryStore::seed(QList<MachineRow> rows)
{
    if (rows != m_fetchedRows) setFetchedRows(std::move(rows));
    publish(false);
}

// When fetched rows exist, rebuildRows() normally finds the same list and stays silent, so
// healthChanged() is what tells views to ask for online state or latency again.
void MachineRegistryStore::applyHealth(QList<MachineHealth> health)
{
    if (health == m_health) return;
    m_health = std::move(health);
    rebuildRows();
    Q_EMIT healthChanged();
    Q_EMIT changed();
}

void MachineRegistryStore::updateConnection(const QString& key, bool disconnected,
                                            const std::optional<QString>& disconnectedAt)
{
    const MachineID id(key);
    if (id.isServer()) return;
    const auto it = std::find_if(m_fetchedRows.begin(), m_fetchedRows.end(),
                                 [&](const MachineRow& r) { return r.id == id; });
    if (it != m_fetchedRows.end()) {
        // An index, not the iterator, is kept because every edit replaces m_fetchedRows and would
        // leave the iterator invalid.
        const qsizetype index = it - m_fetchedRows.begin();
        // Applies one field at a time and skips edits that change nothing. Disconnecting a machine
        // that had an online value, with a new time, therefore replaces the list three times and
        // emits changed() three times; repeating the same call emits nothing.
        const auto edit = [&](auto change) {
            MachineRow next = m_fetchedRows.at(index);
            change(next);
            if (next == m_fetchedRows.at(index)) return;
            QList<MachineRow> rows = m_fetchedRows;
            rows[index] = std::move(next);
            setFetchedRows(std::move(rows));
        };
        edit([&](MachineRow& r) { r.disconnected = disconnected; });
        edit([&](MachineRow& r) { r.disconnectedAt = disconnectedAt; });
        // With the row's own value gone, isOnline() answers from the health list, if that has an
        // entry for the machine.
        if (disconnected) edit([](MachineRow& r) { r.online.reset(); });
    }
    publish(MachineRegistrySnapshot::loaded());
}

// Same ids at the same positions count as an in-place change and give rowsChanged(); any other
// difference gives rowsReset(). Both are emitted after m_rows is replaced, so slots read the new
// list.
void MachineRegistryStore::rebuildRows()
{
    QList<MachineRow> next = deriveRows();
    if (next == m_rows) return;
    bool sameMachines = next.size() == m_rows.size();
    for (qsizetype i = 0; sameMachines && i < next.size(); ++i) sameMachines = next.at(i).id == m_rows.at(i).id;
    const QList<MachineRow> before = std::exchange(m_rows, std::move(next));
    if (sameMachines) {
        // Neither scan needs a bounds check: the lists have equal size but differ, so each meets a
        // differing row. If rows 1 and 3 of four changed, the scans stop at 1 and 3, and the
        // unchanged row 2 is reported with them.
        qsizetype first = 0;
        while (before.at(first) == m_rows.at(first)) ++first;
        qsizetype last = m_rows.size() - 1;
        while (before.at(last) == m_rows.at(last)) --last;
        Q_EMIT rowsChanged(first, last);
        return;
    }
    // Needed only on this path, because an in-place change leaves every id at its old index.
    m_rowIndex.clear();
    // From the end, so that the first row of an id wins, as a scan would find it.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) m_rowIndex.insert(m_rows.at(i).id.rawValue, i);
    Q_EMIT rowsReset();
}

std::optional<MachineRow> MachineRegistryStore::row(const MachineID& id) const
{
    const auto it = m_rowIndex.constFind(id.rawValue);
    if (it == m_rowIndex.constEnd()) return std::nullopt;
    return m_rows.at(*it);
}

QString MachineRegistryStore::name(const MachineID& id) const
{
    const auto r = row(id);
    return r ? r->name : id.rawValue;
}

QString MachineRegistryStore::shortName(const MachineID& id) const
{
    const auto r = row(id);
    return r ? r->shortName : id.rawValue;
}

QString MachineRegistryStore::symbol(const MachineID& id) const
{
    const auto r = row(id);
    return r ? r->symbolName() : QStringLiteral("desktopcomputer");
}

// The pointer refers into m_health and is good only until applyHealth() replaces that list, so use
// it at once and don't store it.
const MachineHealth* MachineRegistryStore::healthOf(const MachineID& id) const
{
    for (const MachineHealth& h : m_health)
        if (h.machineId == id.rawValue) return &h;
    return nullptr;
}

// A row without an online value falls through to the health list just as a missing row does;
// latencyMs() and errorText() follow the same order.
std::optional<bool> MachineRegistryStore::isOnline(const MachineID& id) const
{
    if (const auto r = row(id); r && r->online) return r->online;
    if (const MachineHealth* h = healthOf(id)) return h->online;
    return std::nullopt;
}

std::optional<qint64> MachineRegistryStore::latencyMs(const MachineID& id) const
{
    if (const auto r = row(id); r && r->latencyMs) return r->latencyMs;
    if (const MachineHealth* h = healthOf(id)) return h->ms;
    return std::nullopt;
}

std::optional<QString> MachineRegistryStore::errorText(const MachineID& id) const
{
    if (const auto r = row(id); r && r->healthError) return r->healthError;
    if (const MachineHealth* h = healthOf(id)) return h->error;
    return std::nullopt;
}

// Searches all derived rows, including those that are not ready, whereas the snapshot's firstID()
// searches only its ready order.
std::optional<MachineRow> MachineRegistryStore::firstRow(MachineOS os) const
{
    for (const MachineRow& r : m_rows)
        if (r.os == os) return r;
    return std::nullopt;
}

QList<MachineID> MachineRegistryStore::locations(const QList<MachineID>& including) const
{
    QList<MachineID> out;
    for (const MachineRow& r : readyRows()) out.append(r.id);
    // Membership is tested against this fixed copy, not the growing result. With ready ids server
    // and a, the input a, x, x gives server, a, x, x.
    const QList<MachineID> ready = out;
    for (const MachineID& id : including)
        if (!ready.contains(id)) out.append(id);
    return out;
}

bool MachineRegistryStore::isDisconnected(const MachineID& id) const
{
    if (id.isServer()) return false;
    const auto r = row(id);
    return r && r->disconnected;
}

// Rebuilds before signalling, so a slot on fetchedRowsChanged() already sees matching rows(). The
// snapshot is published only after this returns, so directly connected slots still read the
// earlier state there.
void MachineRegistryStore::setFetchedRows(QList<MachineRow> rows)
{
    m_fetchedRows = std::move(rows);
    rebuildRows();
    Q_EMIT fetchedRowsChanged();
    Q_EMIT changed();
}

void MachineRegistryStore::setError(std::optional<QString> error)
{
    if (error == m_error) return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
    Q_EMIT changed();
}

void MachineRegistryStore::publish(bool fromServer) const
{
    MachineRegistrySnapshot::publish(rows(), fromServer);
}

} // namespace tolvane
