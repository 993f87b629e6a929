/*
 * Keeps the machine states and skill names, which a cached copy seeds, a load replaces whole and a
 * fix patches by one entry. Loads and fixes hand their failures to one shared step that publishes,
 * logs and reports them, so callers find them in `m_error`, and only cancellation leaves as an
 * exception. Both work on a copy of `m_life` and check it after awaiting, before they touch
 * members again. While the section is shown, a loop repeats the load by looking at the error it
 * left.
 */
#include "TolvaneKit/stores/skills/SkillsStatusStore.h"
#include "TolvaneKit/stores/skills/SkillsRetry.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"

namespace tolvane {

SkillsStatusStore::SkillsStatusStore(HarnessManageAPI api, Services services, QObject* parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_services(services)
{
    if (SettingsStatusPrefetch* prefetch = m_services.prefetch) {
        const std::optional<SettingsSkillsCopy>& copy = prefetch->skillsCopy();
        // When the cache has a current account, a copy without an account or with another one is
        // refused; when it has none, any copy with a status is taken.
        if (copy && copy->status && (!prefetch->account() || (copy->account && copy->account == prefetch->account()))) {
            m_machines = copy->status->machines;
            m_skillNames = copy->status->skillNames();
        }
    }
}

SkillsStatusStore::~SkillsStatusStore()
{
    m_life.cancel();
}

QString SkillsStatusStore::busyKey(const QString& machine, const std::optional<QString>& cli)
{
    // Machine "m1" gives "m1", and its CLI "x" gives "m1/x", so the two fixes are tracked apart.
    return cli ? machine + QLatin1Char('/') + *cli : machine;
}

QCoro::Task<void> SkillsStatusStore::load()
{
    const CancellationToken life = m_life;
    setLoading(true);
    std::exception_ptr failure;
    try {
        auto reading = m_api.skillsStatus(life);
        const SkillsStatusResponse status = co_await std::move(reading);
        life.throwIfCancelled();
        setMachines(status.machines);
        setSkillNames(status.skillNames());
        setError(std::nullopt);
    } catch (...) {
        // C++ forbids `co_await` inside a handler, so the exception is carried out and reported
        // below. The machines and names of the last good load stay.
        failure = std::current_exception();
    }
    // Cancellation thrown inside the try was caught too; this check throws it again before it can
    // be reported as a failure.
    life.throwIfCancelled();
    if (failure) {
        auto failing = fail(failure);
        co_await std::move(failing);
        life.throwIfCancelled();
    }
    // Failed loads count as well. The count rises before the signal, so a listener to
    // `loadingChanged` reads the new number.
    ++m_loadsDone;
    setLoading(false);
}

QCoro::Task<void> SkillsStatusStore::fix(QString machine, QString label, std::optional<QString> cli)
{
    const CancellationToken life = m_life;
    const QString key = busyKey(machine, cli);
    m_busy.insert(key);
    Q_EMIT busyChanged();
    setNotice(std::nullopt);
    std::exception_ptr failure;
    try {
        auto fixing = m_api.fixSkills(machine, cli, life);
        const SkillsFixResult result = co_await std::move(fixing);
        life.throwIfCancelled();
        if (result.after && result.after->ok) {
            for (qsizetype i = 0; i < m_machines.size(); ++i) {
                if (m_machines.at(i).machine != machine) continue;
                // The edit is made on a copy because `setMachines` compares with the current list;
                // changed in place, the two would be equal and no signal would fire.
                QList<SkillsMachineStatus> next = m_machines;
                next[i] = *result.after;
                setMachines(std::move(next));
                break;
            }
        }
        setError(std::nullopt);
        setNotice(SkillsFixResult::outcome(label, result.written(), result.backedUp()));
    } catch (...) {
        failure = std::current_exception();
    }
    life.throwIfCancelled();
    if (failure) {
        auto failing = fail(failure);
        co_await std::move(failing);
        life.throwIfCancelled();
    }
    // The key stays until a failure has also been reported, so the fix counts as busy up to then.
    m_busy.remove(key);
    Q_EMIT busyChanged();
}

void SkillsStatusStore::setShown(bool shown)
{
    if (shown == m_shownTask.has_value()) return;
    if (!shown) {
        // This stops the loop only: `load()` watches `m_life`, so a request already under way may
        // still publish its answer.
        m_shownTask->cancel();
        m_shownTask.reset();
        return;
    }
    m_shownTask = OwnedTask::start(this, QStringLiteral("skills status first load"),
                                   [this](CancellationToken token) { return whileShown(token); });
}

QCoro::Task<void> SkillsStatusStore::whileShown(CancellationToken token)
{
    auto retrying = SkillsRetry::loadWhileUnavailable(
        [this] { return load(); },
        [this] { return m_error && m_error->code() == QStringLiteral("server_unavailable"); }, m_services.clock, retryMs, token);
    co_await std::move(retrying);
    token.throwIfCancelled();
    // Frees the slot so that a later `setShown(true)` loads again. A cancelled run throws above
    // and never gets here, as the slot may already hold a newer run's token.
    m_shownTask.reset();
}

QCoro::Task<void> SkillsStatusStore::fail(std::exception_ptr failure)
{
    const CancellationToken life = m_life;
    const HarnessManageError error = HarnessManageError::of(failure);
    // Published before the report is awaited, so the page need not wait for the outbox.
    setError(error);
    Log::failure(QStringLiteral("skills sync failed: ") + error.message());
    if (!m_services.errors) co_return;
    auto reporting = m_services.errors->report(QStringLiteral("skills_status_error"), AppLogBuild::current(), error.message());
    co_await std::move(reporting);
    life.throwIfCancelled();
}

void SkillsStatusStore::setMachines(QList<SkillsMachineStatus> machines)
{
    if (machines == m_machines) return;
    m_machines = std::move(machines);
    Q_EMIT machinesChanged();
}

void SkillsStatusStore::setSkillNames(QStringList names)
{
    if (names == m_skillNames) return;
    m_skillNames = std::move(names);
    Q_EMIT skillNamesChanged();
}

void SkillsStatusStore::setLoading(bool loading)
{
    if (loading == m_loading) return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void SkillsStatusStore::setError(std::optional<HarnessManageError> error)
{
    const bool same = error.has_value() == m_error.has_value()
                      && (!error || (error->message() == m_error->message() && error->errors() == m_error->errors()
                                     && error->status() == m_error->status() && error->code() == m_error->code()));
    if (same) return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void SkillsStatusStore::setNotice(std::optional<QString> notice)
{
    if (notice == m_notice) return;
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}

} // namespace tolvane
