/*
 * Holds what the CLI screen shows and runs the requests behind it. A request awaits on a local
 * copy of the client, then tests a QPointer before it touches members, because the store can be
 * destroyed during the wait. Results reach the screen through small setters that compare before
 * they signal, and failures funnel into one method that shows, logs and reports them. Saving,
 * hiding and removing end with the host's refresh and a new matrix read, while installing does
 * not. Until a read succeeds, the rows come from the catalogue.
 */
#include "TolvaneKit/stores/harness/HarnessManageStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/HarnessCatalogStore.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"

#include <QtCore/QPointer>

namespace tolvane {

HarnessManageStore::HarnessManageStore(APIClient client, Changed changed, Services services, QObject* parent)
    : QObject(parent)
    , m_api(std::move(client))
    , m_changed(std::move(changed))
    , m_services(std::move(services))
{
    // Catalogue, clock and machine fallback are filled in here because later code uses them
    // without a null check. The outbox and the prefetch may stay null and are tested where they
    // are used.
    if (!m_services.catalog) m_services.catalog = &HarnessCatalogStore::shared();
    if (!m_services.clock) m_services.clock = Clock::system();
    if (!m_services.fallbackMachines) m_services.fallbackMachines = &HarnessManageStore::registryMachines;
    // While the matrix is painted or absent, rows() reads the catalogue, so a catalogue change
    // alters the rows although m_matrix stays the same. Once a matrix has been read, the signal is
    // not needed.
    connect(m_services.catalog, &HarnessCatalogStore::catalogChanged, this, [this] {
        if (m_painted || !m_matrix) Q_EMIT matrixChanged(); // the rows follow the catalogue
    });
    if (m_services.prefetch) {
        if (const std::optional<SettingsStatusCopy> copy = m_services.prefetch->saved(); copy && copy->matrix) {
            try {
                // Parsing comes before the flag: if it throws, m_painted stays false and no matrix
                // is held, as if nothing had been saved.
                m_matrix = HarnessMatrix::fromBytes(*copy->matrix);
                m_painted = true;
            } catch (...) {
                // An unreadable saved copy is no saved copy.
            }
        }
    }
}

QList<HarnessMachine> HarnessManageStore::registryMachines()
{
    QStringList ids;
    for (const MachineID& id : MachineRegistrySnapshot::orderedIDs()) ids.append(id.rawValue);
    return HarnessMachine::fallback(ids, [](const QString& id) -> std::optional<QString> {
        if (const std::optional<MachineRow> row = MachineRegistrySnapshot::row(MachineID(id))) return row->name;
        return std::nullopt;
    });
}

// A painted matrix counts here, unlike in rows(), so a saved copy supplies the machine columns
// while the catalogue supplies the CLIs.
QList<HarnessMachine> HarnessManageStore::machines() const
{
    return m_matrix ? m_matrix->machines : m_services.fallbackMachines();
}

QList<HarnessProfile> HarnessManageStore::rows() const
{
    if (!m_painted && m_matrix) return m_matrix->harnesses;
    return m_services.catalog->catalog().harnesses;
}

// A painted copy never counts as refreshing, whatever its own flag says, so an old saved state
// cannot start the polling in followRefresh.
bool HarnessManageStore::refreshing() const
{
    return !m_painted && m_matrix && m_matrix->isRefreshing();
}

// Gives both names a CLI occupies, for the check of a custom form. A row with id "a" and settings
// key "b" adds "a" and "b"; without a key it adds "a" twice, so the list can hold duplicates.
QStringList HarnessManageStore::takenIds() const
{
    QStringList out;
    for (const HarnessProfile& row : rows()) {
        out.append(row.id);
        out.append(row.settingsKey.value_or(row.id));
    }
    return out;
}

void HarnessManageStore::setMatrix(std::optional<HarnessMatrix> matrix, bool painted)
{
    // The flag is compared too: a first read equal to the painted copy must still signal, because
    // rows() then switches from the catalogue to the matrix.
    if (m_matrix == matrix && m_painted == painted) return;
    m_matrix = std::move(matrix);
    m_painted = painted;
    Q_EMIT matrixChanged();
}

void HarnessManageStore::setLoading(bool loading)
{
    if (m_loading == loading) return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void HarnessManageStore::setError(std::optional<HarnessManageError> error)
{
    if (m_error == error) return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void HarnessManageStore::setNotice(std::optional<QString> notice)
{
    if (m_notice == notice) return;
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}

void HarnessManageStore::markBusy(const QString& id, bool busy)
{
    if (busy) m_busy.insert(id);
    else m_busy.remove(id);
    Q_EMIT busyChanged();
}

// `area` goes into both the log line and the report kind: "load" gives "harness load failed: …"
// and "cli_connections_load_error".
void HarnessManageStore::fail(const std::exception_ptr& failure, const QString& area)
{
    const HarnessManageError error = HarnessManageError::of(failure);
    setError(error);
    Log::failure(QStringLiteral("harness ") + area + QStringLiteral(" failed: ") + error.message());
    // Reports go through the one throttled outbox and are not waited for.
    if (ErrorOutbox* errors = m_services.errors) {
        auto reporting = errors->report(QStringLiteral("cli_connections_") + area + QStringLiteral("_error"),
                                        AppLogBuild::current(), error.message());
        Q_UNUSED(reporting);
    }
}

// Failures end in fail() and are not thrown to the caller. A failed read keeps the matrix held so
// far, painted or not, and still counts in m_reads.
QCoro::Task<void> HarnessManageStore::load(bool refresh)
{
    QPointer<HarnessManageStore> self(this);
    setLoading(true);
    const HarnessManageAPI api = m_api;
    try {
        auto reading = api.matrix(refresh);
        HarnessMatrix answer = co_await std::move(reading);
        if (!self) co_return;
        ++m_reads;
        setMatrix(std::move(answer), false);
        setError(std::nullopt);
    } catch (...) {
        if (!self) co_return;
        ++m_reads;
        fail(std::current_exception(), QStringLiteral("load"));
    }
    setLoading(false);
}

QCoro::Task<void> HarnessManageStore::followRefresh(CancellationToken token)
{
    QPointer<HarnessManageStore> self(this);
    Clock* clock = m_services.clock;
    // The state is tested before each wait, so nothing is slept or read when no refresh runs. A
    // failed read keeps the old matrix, so polling goes on and that pass is used up. The limit is
    // 40 waits of 3 s, about 120 s plus the time of the reads.
    for (int i = 0; i < followReads; ++i) {
        if (!self || !self->refreshing() || token.isCancelled()) co_return;
        try {
            auto sleeping = clock->sleepFor(followIntervalMs, token);
            co_await std::move(sleeping);
        } catch (...) {
            // An interrupted sleep is ignored; cancellation is checked below.
        }
        if (!self || token.isCancelled()) co_return;
        auto reading = self->load(false);
        co_await std::move(reading);
    }
}

// The host's action runs first and the matrix is read after it. An exception from that action is
// swallowed so that the read still takes place.
QCoro::Task<void> HarnessManageStore::afterChange()
{
    QPointer<HarnessManageStore> self(this);
    if (m_changed) {
        try {
            auto changing = m_changed();
            co_await std::move(changing);
        } catch (...) {
            // The host's refresh reports its own failures.
        }
    }
    if (!self) co_return;
    auto reading = load(false);
    co_await std::move(reading);
}

// Success means the command was sent, not that the CLI is there, so no matrix is read afterwards.
// The busy mark is keyed by the CLI alone, so it covers that CLI on every machine.
QCoro::Task<void> HarnessManageStore::install(HarnessMachine machine, HarnessProfile cli)
{
    QPointer<HarnessManageStore> self(this);
    markBusy(cli.id, true);
    setNotice(std::nullopt);
    const HarnessManageAPI api = m_api;
    try {
        auto installing = api.install(machine.key, cli.id);
        const HarnessInstallResult answer = co_await std::move(installing);
        if (!self) co_return;
        setError(std::nullopt);
        QString text = QStringLiteral("Install command sent on ") + machine.label;
        if (answer.command) text += QStringLiteral(": ") + *answer.command;
        text += QStringLiteral(". It runs in a terminal session on that machine; ") + cli.label + QStringLiteral(" appears here once detected.");
        setNotice(text);
    } catch (...) {
        if (!self) co_return;
        fail(std::current_exception(), QStringLiteral("install"));
    }
    markBusy(cli.id, false);
}

QCoro::Task<std::optional<QStringList>> HarnessManageStore::save(CustomHarnessForm form)
{
    QPointer<HarnessManageStore> self(this);
    // Local problems return before the busy mark and the request, leaving error and notice
    // untouched.
    const QStringList local = form.problems(takenIds());
    if (!local.isEmpty()) co_return local;
    markBusy(form.id, true);
    const HarnessManageAPI api = m_api;
    std::optional<QStringList> result;
    try {
        auto saving = api.save(form);
        co_await std::move(saving);
        if (!self) co_return std::nullopt;
        setError(std::nullopt);
        setNotice(QStringLiteral("Saved ") + form.name + QStringLiteral(". It now shows in New Session, Assign and this page. Run Test below."));
        // The read inside handles its own failure, so a saved CLI still answers none when the
        // matrix cannot be read again; that failure shows as a "load" error.
        auto after = afterChange();
        co_await std::move(after);
        if (!self) co_return std::nullopt;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        const HarnessManageError error = HarnessManageError::of(failure);
        // A failure without a problem list yields its message as a single entry, so the answer is
        // never an empty list. It is built before the store check because the caller gets it even
        // when the store is gone.
        result = error.errors().isEmpty() ? QStringList{error.message()} : error.errors();
        if (!self) co_return result;
        fail(failure, QStringLiteral("define"));
    }
    markBusy(form.id, false);
    co_return result;
}

// Shared path of setHidden and remove. The id stays busy through the follow-up read, and the old
// notice is cleared first, so a failure leaves none standing.
QCoro::Task<void> HarnessManageStore::change(QString id, QString done, ChangeSend send)
{
    QPointer<HarnessManageStore> self(this);
    markBusy(id, true);
    setNotice(std::nullopt);
    const HarnessManageAPI api = m_api;
    try {
        // `api` is passed by reference and lives in this coroutine's frame, so it outlasts the
        // awaited request even if the store goes.
        auto sending = send(api);
        co_await std::move(sending);
        if (!self) co_return;
        setError(std::nullopt);
        setNotice(done);
        auto after = afterChange();
        co_await std::move(after);
        if (!self) co_return;
    } catch (...) {
        if (!self) co_return;
        fail(std::current_exception(), QStringLiteral("manage"));
    }
    markBusy(id, false);
}

QCoro::Task<void> HarnessManageStore::setHidden(HarnessProfile cli, bool hidden)
{
    const QString text = cli.label + (hidden ? QStringLiteral(" hidden from pickers.") : QStringLiteral(" shown."));
    const QString id = cli.id;
    // The lambda captures values and starts the request when change() calls it, after the busy
    // mark is set.
    auto changing = change(id, text, [id, hidden](const HarnessManageAPI& api) { return api.setHidden(id, hidden); });
    co_await std::move(changing);
}

QCoro::Task<void> HarnessManageStore::remove(HarnessProfile cli)
{
    const QString text = cli.label + QStringLiteral(" removed (the program stays installed).");
    const QString id = cli.id;
    auto changing = change(id, text, [id](const HarnessManageAPI& api) { return api.remove(id); });
    co_await std::move(changing);
}

} // namespace tolvane
