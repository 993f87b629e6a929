/*
 * Keeps the skill list, the fleet status and the page's messages in step with the server, through
 * coroutines that write members only by change-checked setters. Row actions share one wrapper that
 * marks the skill busy and turns an exception into a shown error; those that change a skill then
 * run a full load. A load asks for the list first and the machine status second, and each can fail
 * without stopping the other. Since the store may be destroyed during any wait, coroutines hold
 * their own copy of the life token and check it before touching members again.
 */
#include "TolvaneKit/stores/skills/SkillsStore.h"
#include "TolvaneKit/stores/skills/SkillsRetry.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/transport/URLSession.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"

namespace tolvane {

namespace {

QString skillsQuoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Begins with the full stop that closes the sentence before it, so callers append it to
// unpunctuated text: Updated "pdf" becomes Updated "pdf". Syncing every machine…
const QString& skillsSyncing()
{
    static const QString text = QStringLiteral(". Syncing every machine…");
    return text;
}

/// The message and code of any failure.
SkillsAPIError skillsErrorOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SkillsAPIError& e) {
        return e;
    } catch (const HarnessManageError& e) {
        return SkillsAPIError(e.message(), e.code());
    } catch (const APIError& e) {
        return SkillsAPIError(e.errorDescription());
    } catch (const std::exception& e) {
        return SkillsAPIError(QString::fromUtf8(e.what()));
    } catch (...) {
        return SkillsAPIError(QStringLiteral("Unknown error"));
    }
}

} // namespace

SkillsStore::SkillsStore(APIClient client, Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_session(new URLSession({}, this))
    , m_api(client, m_session)
    , m_statusAPI(client, m_session)
{
    // Filled in once here so that whereRows can call it without a check; calling an empty
    // std::function would throw.
    if (!m_services.shortNames) m_services.shortNames = [] { return MachineRegistrySnapshot::shortNames(); };
    if (SettingsStatusPrefetch* prefetch = m_services.prefetch) {
        const std::optional<SettingsSkillsCopy>& copy = prefetch->skillsCopy();
        // With no current account in the prefetch, any copy is accepted. Otherwise the copy must
        // name an account and it must be the same one, so one account's skills are not painted for
        // another.
        if (copy && (!prefetch->account() || (copy->account && copy->account == prefetch->account()))) {
            // Written directly rather than through the setters: nothing can be connected to a
            // store still under construction, so a signal would reach nobody.
            m_skills = copy->skills;
            m_status = copy->status;
        }
    }
}

SkillsStore::~SkillsStore()
{
    // Coroutines still waiting hold copies of this token, so their next check throws before they
    // reach a member of the destroyed store.
    m_life.cancel();
}

// Linear search by exact, case-sensitive name; the first match wins and an unknown name gives
// nullopt.
std::optional<Skill> SkillsStore::skill(const QString& name) const
{
    for (const Skill& s : m_skills)
        if (s.name == name) return s;
    return std::nullopt;
}

QList<SkillWhereRow> SkillsStore::whereRows(const QString& name) const
{
    return SkillWhere::rows(m_status, name, m_services.shortNames());
}

// Ordinary failures end up in m_error or m_statusError and the task still completes normally, so
// callers must look at m_error to learn how the listing went. Only cancellation of the store's
// life is meant to leave as an exception.
QCoro::Task<void> SkillsStore::load()
{
    const CancellationToken life = m_life;
    setLoading(true);
    // The prefetch is not owned and could be destroyed during the waits below; the QPointer then
    // reads as null and the recording at the end is skipped.
    QPointer<SettingsStatusPrefetch> prefetch(m_services.prefetch);
    // Read before the first request, so the recorded lists carry the generation this load began
    // under, not the one current when it ends.
    const int generation = prefetch ? prefetch->generation() : 0;
    bool listed = false;
    std::exception_ptr failure;
    try {
        auto listing = m_api.list(life);
        QList<Skill> skills = co_await std::move(listing);
        life.throwIfCancelled();
        // Names are collected before the list is moved into setSkills, which leaves the local list
        // unusable.
        QSet<QString> names;
        for (const Skill& s : skills) names.insert(s.name);
        setSkills(std::move(skills));
        setError(std::nullopt);
        // Iterates over a copy because removeUpdate changes m_updateAvailable during the loop.
        // Marks of skills no longer listed go: with marks {a, b} and a listing of {b, c}, only a
        // is removed.
        for (const QString& name : QSet<QString>(m_updateAvailable))
            if (!names.contains(name)) removeUpdate(name);
        listed = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Repeated outside the try: the check inside it throws into catch (...), and without this one
    // a destroyed store would be treated as a failed listing and written to. The other coroutines
    // here follow the same pattern.
    life.throwIfCancelled();
    // Handled after the catch block because C++ does not allow co_await inside a handler. The old
    // skill list stays in place when the listing fails.
    if (failure) {
        auto failing = fail(failure, QStringLiteral("Could not load skills: "));
        co_await std::move(failing);
        life.throwIfCancelled();
    }
    std::exception_ptr statusFailure;
    try {
        auto reading = m_statusAPI.skillsStatus(life);
        SkillsStatusResponse status = co_await std::move(reading);
        life.throwIfCancelled();
        setStatus(std::move(status));
        setStatusError(std::nullopt);
    } catch (...) {
        statusFailure = std::current_exception();
    }
    life.throwIfCancelled();
    if (statusFailure) {
        const QString text = skillsErrorOf(statusFailure).message();
        // Unlike the skill list, the old status is dropped on failure. The text goes to
        // m_statusError and not through fail, so m_error, and with it the retry, depends on the
        // listing alone.
        setStatus(std::nullopt);
        setStatusError(QStringLiteral("Machine status is not available: ") + text);
        Log::failure(QStringLiteral("skills status failed: ") + text);
        auto reporting = report(text);
        co_await std::move(reporting);
        life.throwIfCancelled();
    }
    // Needs a successful listing but not a status: if only the status failed, the fresh skills are
    // recorded with an empty status.
    if (listed && prefetch) prefetch->recordSkills(m_skills, m_status, generation);
    ++m_loadsDone;
    setLoading(false);
}

// The action is taken by value, so it lives in this coroutine's frame. That matters because a
// lambda coroutine reads its captures through the lambda object, which must outlast every
// suspension of the action.
QCoro::Task<void> SkillsStore::runSkillAction(QString name, QString failurePrefix,
                                               std::function<QCoro::Task<void>(CancellationToken)> action)
{
    const CancellationToken life = m_life;
    setBusyName(name);
    setNotice(std::nullopt);
    std::exception_ptr failure;
    try {
        auto running = action(life);
        co_await std::move(running);
        life.throwIfCancelled();
    } catch (...) {
        failure = std::current_exception();
    }
    life.throwIfCancelled();
    // Only what the action throws arrives here. A failed load inside the action has already set
    // m_error itself, so the action's success notice remains beside that error.
    if (failure) {
        auto failing = fail(failure, failurePrefix + name + QStringLiteral(": "));
        co_await std::move(failing);
        life.throwIfCancelled();
    }
    setBusyName(std::nullopt);
}

// Not a coroutine itself: it hands back the task of runSkillAction. The skill is captured by
// value, so the caller's copy may go away while the request runs.
QCoro::Task<void> SkillsStore::setEnabled(Skill skill, bool enabled)
{
    return runSkillAction(skill.name, QStringLiteral("Could not change "), [this, skill, enabled](CancellationToken life) -> QCoro::Task<void> {
        auto sending = m_api.setEnabled(skill.name, enabled, life);
        (void)co_await std::move(sending);
        life.throwIfCancelled();
        // Set before the reload, so the user sees the result without waiting for the list. For a
        // skill pdf and enabled true the text is "pdf" turned on. Syncing every machine…, with the
        // quotes around the name.
        setNotice(skillsQuoted(skill.name) + QStringLiteral(" turned ") + (enabled ? QStringLiteral("on") : QStringLiteral("off"))
                  + skillsSyncing());
        auto loading = load();
        co_await std::move(loading);
    });
}

// Touches only the update marks and the notice; the check does not reload the list.
QCoro::Task<void> SkillsStore::checkForUpdate(Skill skill)
{
    return runSkillAction(skill.name, QStringLiteral("Could not check "), [this, skill](CancellationToken life) -> QCoro::Task<void> {
        auto checking = m_api.checkUpdate(skill.name, life);
        const SkillUpdateCheck check = co_await std::move(checking);
        life.throwIfCancelled();
        if (check.updateAvailable) {
            insertUpdate(skill.name);
            // Shows at most the first seven characters of the latest version, so 0123456789ab
            // appears as 0123456.
            setNotice(QStringLiteral("An update is available (") + check.latest.value_or(QString()).left(7) + QStringLiteral(")."));
        } else {
            removeUpdate(skill.name);
            setNotice(QStringLiteral("This skill is up to date."));
        }
    });
}

QCoro::Task<void> SkillsStore::update(Skill skill)
{
    return runSkillAction(skill.name, QStringLiteral("Could not update "), [this, skill](CancellationToken life) -> QCoro::Task<void> {
        auto updating = m_api.update(skill.name, life);
        (void)co_await std::move(updating);
        life.throwIfCancelled();
        // The mark is cleared at once, since a load drops marks only for skills missing from the
        // listing and this one normally stays listed.
        removeUpdate(skill.name);
        setNotice(QStringLiteral("Updated ") + skillsQuoted(skill.name) + skillsSyncing());
        auto loading = load();
        co_await std::move(loading);
    });
}

QCoro::Task<void> SkillsStore::remove(Skill skill)
{
    return runSkillAction(skill.name, QStringLiteral("Could not remove "), [this, skill](CancellationToken life) -> QCoro::Task<void> {
        auto removing = m_api.remove(skill.name, life);
        co_await std::move(removing);
        life.throwIfCancelled();
        removeUpdate(skill.name);
        setNotice(QStringLiteral("Removed ") + skillsQuoted(skill.name) + QStringLiteral(". A backup was kept") + skillsSyncing());
        auto loading = load();
        co_await std::move(loading);
    });
}

// Gives nullopt when the request fails, with the reason in m_error. Success clears an earlier
// error, which the row actions leave to the load that follows them.
QCoro::Task<std::optional<SkillPreview>> SkillsStore::preview(QString url)
{
    const CancellationToken life = m_life;
    setBusyName(QStringLiteral("preview"));
    setNotice(std::nullopt);
    std::optional<SkillPreview> out;
    std::exception_ptr failure;
    try {
        auto previewing = m_api.preview(url, life);
        out = co_await std::move(previewing);
        life.throwIfCancelled();
        setError(std::nullopt);
    } catch (...) {
        failure = std::current_exception();
    }
    life.throwIfCancelled();
    if (failure) {
        auto failing = fail(failure, QStringLiteral("Could not check that link: "));
        co_await std::move(failing);
        life.throwIfCancelled();
    }
    setBusyName(std::nullopt);
    co_return out;
}

QCoro::Task<std::optional<Skill>> SkillsStore::install(SkillPreview preview)
{
    const CancellationToken life = m_life;
    setBusyName(QStringLiteral("install"));
    setNotice(std::nullopt);
    std::optional<Skill> out;
    // Success is tracked apart from out, because out can still be empty after the request
    // succeeded.
    bool installed = false;
    std::exception_ptr failure;
    try {
        auto installing = m_api.install(preview.previewId, life);
        out = co_await std::move(installing);
        life.throwIfCancelled();
        installed = true;
    } catch (...) {
        failure = std::current_exception();
    }
    life.throwIfCancelled();
    if (failure) {
        auto failing = fail(failure, QStringLiteral("Could not install: "));
        co_await std::move(failing);
        life.throwIfCancelled();
    }
    if (installed) {
        setNotice(QStringLiteral("Installed ") + skillsQuoted(preview.name) + skillsSyncing());
        auto loading = load();
        co_await std::move(loading);
        life.throwIfCancelled();
        // Relies on the load just finished: the new skill is looked up by the preview's name. If
        // that load failed or lists no such name, the result stays empty although the installation
        // succeeded.
        if (!out) out = skill(preview.name);
    }
    setBusyName(std::nullopt);
    co_return out;
}

// m_shownTask holds a value only while the first load or its retries run, not for as long as the
// page is visible. Calling with true after they ended therefore starts another load, and calling
// with false then does nothing.
void SkillsStore::setShown(bool shown)
{
    if (shown == m_shownTask.has_value()) return;
    if (!shown) {
        m_shownTask->cancel();
        m_shownTask.reset();
        return;
    }
    m_shownTask = OwnedTask::start(this, QStringLiteral("skills first load"),
                                   [this](CancellationToken token) { return whileShown(token); });
}

// The condition reads m_error after a load: a successful listing has cleared it and a failed one
// has replaced it, so it describes that load. Other error codes end the retrying.
QCoro::Task<void> SkillsStore::whileShown(CancellationToken token)
{
    auto retrying = SkillsRetry::loadWhileUnavailable(
        [this] { return load(); },
        [this] { return m_error && m_error->code() == QStringLiteral("server_unavailable"); }, m_services.clock, retryMs, token);
    co_await std::move(retrying);
    // Must come before the reset. If the page was hidden and shown again meanwhile, m_shownTask
    // belongs to a newer run, which this cancelled one must not clear.
    token.throwIfCancelled();
    m_shownTask.reset();
}

// The prefix is for the user only; log and report get the bare message. The code is passed on
// unchanged because whileShown compares it.
QCoro::Task<void> SkillsStore::fail(std::exception_ptr failure, QString prefix)
{
    const CancellationToken life = m_life;
    const SkillsAPIError taken = skillsErrorOf(failure);
    setError(SkillsAPIError(prefix + taken.message(), taken.code()));
    Log::failure(QStringLiteral("skills manager failed: ") + taken.message());
    auto reporting = report(taken.message());
    co_await std::move(reporting);
    life.throwIfCancelled();
}

QCoro::Task<void> SkillsStore::report(QString text)
{
    const CancellationToken life = m_life;
    // The outbox is optional; without one, failures are still shown and logged.
    if (!m_services.errors) co_return;
    auto reporting = m_services.errors->report(QStringLiteral("skills_manager_error"), AppLogBuild::current(), text);
    co_await std::move(reporting);
    life.throwIfCancelled();
}

// Compares whole lists, so a reload that brings the same skills in the same order emits nothing,
// while a changed order counts as a change.
void SkillsStore::setSkills(QList<Skill> skills)
{
    if (skills == m_skills) return;
    m_skills = std::move(skills);
    Q_EMIT skillsChanged();
}

void SkillsStore::setStatus(std::optional<SkillsStatusResponse> status)
{
    if (status == m_status) return;
    m_status = std::move(status);
    Q_EMIT statusChanged();
}

void SkillsStore::setLoading(bool loading)
{
    if (loading == m_loading) return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void SkillsStore::setBusyName(std::optional<QString> name)
{
    if (name == m_busyName) return;
    m_busyName = std::move(name);
    Q_EMIT busyNameChanged();
}

void SkillsStore::setError(std::optional<SkillsAPIError> error)
{
    if (error == m_error) return;
    m_error = std::move(error);
    Q_EMIT errorChanged();
}

void SkillsStore::setStatusError(std::optional<QString> text)
{
    if (text == m_statusError) return;
    m_statusError = std::move(text);
    Q_EMIT statusErrorChanged();
}

void SkillsStore::setNotice(std::optional<QString> notice)
{
    if (notice == m_notice) return;
    m_notice = std::move(notice);
    Q_EMIT noticeChanged();
}

void SkillsStore::insertUpdate(const QString& name)
{
    m_updateAvailable.insert(name);
    Q_EMIT updateAvailableChanged();
}

// Emits even when the name carried no mark, for example after removing a skill that was never
// checked.
void SkillsStore::removeUpdate(const QString& name)
{
    m_updateAvailable.remove(name);
    Q_EMIT updateAvailableChanged();
}

} // namespace tolvane
