/*
 * Feeds two in-memory copies, the settings status and the skills list, from finished loads and
 * mirrors them to disk when a file is given. A load notes the generation, fetches, then hands its
 * answers to record, which merges them with the saved copy; keep publishes the result and
 * queueWrite passes the bytes to a one-thread pool. forget moves the fence first, so late loads
 * and queued writes of the past generation fall away, then removes the files on that same thread.
 * The read loop is started in schedule alone, which start, resume and adopt go through.
 */
#include "TolvaneKit/stores/settings/SettingsStatusPrefetch.h"

#include "TolvaneKit/core/AtomicFileWriter.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/clisignin/CLISignInAnswers.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QThreadPool>

#include <algorithm>

namespace tolvane {

namespace {

/// No answer succeeded and at least one was cancelled: the read was given up.
bool prefetchGaveUp(const CLISignInAnswers& answers)
{
    // An error other than a cancellation ends the check with false, just as a success does. One
    // cancelled machine beside one that failed otherwise is therefore still recorded, while a load
    // of nothing but cancellations is not. With no answers at all the flag stays false.
    bool cancelled = false;
    const auto look = [&cancelled](const CLISignInAnswers::Result& result) {
        if (result.ok()) return false;
        if (!CLISignInRows::isCancellation(result.error)) return false;
        cancelled = true;
        return true;
    };
    if (answers.matrix && !look(*answers.matrix)) return false;
    for (const auto& [id, result] : answers.machines)
        if (!look(result)) return false;
    return cancelled;
}

} // namespace

SettingsStatusPrefetch::SettingsStatusPrefetch(Clock& clock, std::optional<QString> file, Sources sources, QObject* parent)
    : QObject(parent), m_clock(clock), m_file(std::move(file)), m_sources(std::move(sources))
{
    if (!m_sources.machines) m_sources.machines = [] { return MachineRegistrySnapshot::current(); };
    if (!m_sources.registryLoaded) m_sources.registryLoaded = [] { return MachineRegistrySnapshot::loaded(); };
    // Without a file m_writer stays null, so code that queues a job must test m_file first.
    if (!m_file) return;
    m_writer = std::make_unique<QThreadPool>();
    // One thread makes the pool a first-in, first-out queue, which forget relies on. With two
    // threads a removal could overtake an earlier write, and the file would come back.
    m_writer->setMaxThreadCount(1);
    m_writer->setExpiryTimeout(-1);
    QString problem;
    m_saved = SettingsStatusCopy::read(*m_file, &problem);
    if (!problem.isEmpty()) Log::failure(QStringLiteral("settings status copy ignored: ") + problem);
    // What was just read counts as already on disk, so a first load with the same answers causes
    // no write.
    m_persisted = m_saved;
    QString skillsProblem;
    m_skills = SettingsSkillsCopy::read(*skillsFile(), &skillsProblem);
    if (!skillsProblem.isEmpty()) Log::failure(QStringLiteral("settings skills copy ignored: ") + skillsProblem);
    m_persistedSkills = m_skills;
}

SettingsStatusPrefetch::~SettingsStatusPrefetch()
{
    if (m_loop) m_loop->cancel();
    // Queued jobs hold a pointer to m_fence, which is declared after m_writer and so destroyed
    // before it. The queue must be empty before the members go.
    flush();
}

std::optional<QString> SettingsStatusPrefetch::skillsFile() const
{
    if (!m_file) return std::nullopt;
    return QFileInfo(*m_file).dir().filePath(SettingsSkillsCopy::fileName());
}

QString SettingsStatusPrefetch::fileIn(const QString& cacheFolder)
{
    return QDir(cacheFolder).filePath(QStringLiteral("settings-status.json"));
}

std::optional<SettingsStatusCopy> SettingsStatusPrefetch::saved() const
{
    if (!m_saved) return std::nullopt;
    // A copy saved without an account is held back too once one is adopted, since an empty
    // optional differs from a set one.
    if (m_account && m_saved->account != m_account) return std::nullopt;
    return m_saved;
}

void SettingsStatusPrefetch::record(const CLISignInAnswers& answers, int generation, bool registryLoaded, bool writeSynchronously)
{
    if (generation != m_generation) return;
    // Taken through saved() rather than m_saved, so a copy of another account cannot lend its
    // matrix or statuses to this one.
    const std::optional<SettingsStatusCopy> before = saved();
    const SettingsStatusCopy::PreparedAnswers prepared =
        answers.prepared ? *answers.prepared
                         : SettingsStatusCopy::prepare(answers.matrix && answers.matrix->ok() ? std::optional<QByteArray>(answers.matrix->bytes)
                                                                                             : std::nullopt,
                                                       [&answers] {
                                                           QList<QPair<QString, QByteArray>> ok;
                                                           for (const auto& [id, result] : answers.machines)
                                                               if (result.ok()) ok.append({id, result.bytes});
                                                           return ok;
                                                       }());
    const auto preparedStatus = [&prepared](const QString& id) -> std::optional<QByteArray> {
        // Searches from the end, so the last entry wins when an id occurs twice.
        for (auto it = prepared.machines.crbegin(); it != prepared.machines.crend(); ++it)
            if (it->first == id) return it->second;
        return std::nullopt;
    };
    const auto savedStatus = [&before](const QString& id) -> std::optional<QByteArray> {
        if (before)
            for (const SettingsStatusCopy::Machine& machine : before->machines)
                if (machine.id == id) return machine.status;
        return std::nullopt;
    };

    SettingsStatusCopy copy;
    copy.matrix = prepared.matrix ? prepared.matrix : before ? before->matrix : std::nullopt;
    copy.account = m_account ? m_account : before ? before->account : std::nullopt;
    QSet<QString> listed;
    // Follows the order of the answers, not of the saved copy. A machine with neither a new nor a
    // saved status is left out but still counts as listed.
    for (const auto& [id, result] : answers.machines) {
        listed.insert(id);
        std::optional<QByteArray> status = preparedStatus(id);
        if (!status) status = savedStatus(id);
        if (status) copy.machines.append({id, *status});
    }
    // Until the registry is loaded, a missing machine may just be unknown yet. With A and B saved
    // and answers for C alone, the copy becomes C, A, B; once the registry is loaded it becomes C.
    if (!registryLoaded && before)
        for (const SettingsStatusCopy::Machine& machine : before->machines)
            if (!listed.contains(machine.id)) copy.machines.append(machine);
    copy.savedAt = m_clock.now();
    keep(std::move(copy), writeSynchronously);
}

void SettingsStatusPrefetch::record(const SettingsStatusCopy::PreparedAnswers& answers, int generation, bool registryLoaded,
                                    bool writeSynchronously)
{
    // Wraps the ready bytes as successes to share the merge above, and sets prepared so that they
    // are not reduced a second time.
    CLISignInAnswers asAnswers;
    if (answers.matrix) asAnswers.matrix = CLISignInAnswers::Result::success(*answers.matrix);
    for (const auto& [id, status] : answers.machines) asAnswers.machines.append({id, CLISignInAnswers::Result::success(status)});
    asAnswers.prepared = answers;
    record(asAnswers, generation, registryLoaded, writeSynchronously);
}

void SettingsStatusPrefetch::keep(SettingsStatusCopy copy, bool writeSynchronously)
{
    // Set before the signal, so that a slot calling saved() sees the new copy.
    m_saved = std::move(copy);
    Q_EMIT savedChanged();
    if (!m_file) return;
    // The comparison ignores savedAt: a read at 10:15 with the same answers as at 10:00 renews the
    // time in memory but leaves 10:00 in the file.
    if (!writeSynchronously && m_saved->hasSameContent(m_persisted)) return;
    m_persisted = m_saved;
    ++m_diskWritesDone;
    queueWrite(*m_file, m_saved->fileBytes(), QStringLiteral("settings status copy not saved: "), writeSynchronously);
}

void SettingsStatusPrefetch::queueWrite(const QString& path, QByteArray bytes, const QString& what, bool wait)
{
    // The job gets the fence's address and its own copy of the generation instead of `this`,
    // because it runs on the worker while the main thread may change m_generation.
    PrefetchGenerationFence* fence = &m_fence;
    const int generation = m_generation;
    m_writer->start([fence, generation, path, bytes = std::move(bytes), what] {
        // A forget since this write was recorded: its copy belongs to a past generation.
        if (fence->current() != generation) return;
        const WriteResult result = AtomicFileWriter::writeNow(path, bytes);
        if (!result.ok()) Log::failure(what + result.error);
    });
    // Waiting for the whole queue (never running the job here) keeps the order.
    if (wait) m_writer->waitForDone();
}

std::optional<SettingsSkillsCopy> SettingsStatusPrefetch::savedSkills() const
{
    if (!m_skills) return std::nullopt;
    if (m_account && m_skills->account != m_account) return std::nullopt;
    return m_skills;
}

void SettingsStatusPrefetch::recordSkills(const QList<Skill>& skills, const std::optional<SkillsStatusResponse>& status,
                                          int generation, bool writeSynchronously)
{
    if (generation != m_generation) return;
    const std::optional<SettingsSkillsCopy> before = savedSkills();
    SettingsSkillsCopy copy;
    copy.skills = skills;
    copy.account = m_account ? m_account : (m_skills ? m_skills->account : std::nullopt);
    copy.status = status;
    if (!status && before && before->account == copy.account) copy.status = before->status;
    m_skills = std::move(copy);
    if (!m_file) return;
    // m_persistedSkills is what was last read from the file or queued for it, so a repeated list
    // costs no write.
    if (!writeSynchronously && m_persistedSkills == m_skills) return;
    m_persistedSkills = m_skills;
    queueWrite(*skillsFile(), m_skills->fileBytes(), QStringLiteral("settings skills copy not saved: "), writeSynchronously);
}

void SettingsStatusPrefetch::forget()
{
    // Must come before the removal is queued. A waiting write then sees another generation and
    // returns; one that has already passed its check finishes before the removal job, as both
    // share the single thread.
    m_generation = m_fence.advance();
    m_skills.reset();
    m_persistedSkills.reset();
    const bool had = m_saved.has_value();
    m_saved.reset();
    m_persisted.reset();
    if (had) Q_EMIT savedChanged();
    if (!m_file) return;
    // Queued after every earlier write (which the moved fence now drops), so
    // none of them can bring a file back.
    const QStringList files{*m_file, *skillsFile()};
    m_writer->start([files] {
        for (const QString& path : files)
            if (QFile::exists(path) && !QFile::remove(path))
                Log::failure(QStringLiteral("settings status copy not removed: ") + path);
    });
    m_writer->waitForDone();
}

void SettingsStatusPrefetch::start(APIClient client)
{
    m_client = std::move(client);
    schedule();
}

void SettingsStatusPrefetch::stop()
{
    m_client.reset();
    if (m_loop) m_loop->cancel();
    m_loop.reset();
    // Cleared so that the next start reads at once instead of waiting out the interval.
    m_lastRead.reset();
    m_account.reset();
    forget();
}

void SettingsStatusPrefetch::adopt(const QString& account)
{
    if (m_account == account) return;
    const bool hadAccount = m_account.has_value();
    m_account = account;
    // A copy without an account is foreign as well. With a copy of "a" on disk, a first adopt("a")
    // keeps it and the running loop, while adopt("b") forgets it and reads again.
    const bool foreign = (m_saved && m_saved->account != account) || (m_skills && m_skills->account != account);
    if (!hadAccount && !foreign) return;
    forget();
    m_lastRead.reset();
    schedule();
}

void SettingsStatusPrefetch::pause()
{
    // The client and the last read time stay, so a resume 5 minutes after a read waits the other
    // 10.
    m_paused = true;
    if (m_loop) m_loop->cancel();
    m_loop.reset();
}

void SettingsStatusPrefetch::resume()
{
    m_paused = false;
    schedule();
}

void SettingsStatusPrefetch::flush()
{
    if (m_writer) m_writer->waitForDone();
}

void SettingsStatusPrefetch::schedule()
{
    // The old loop is cancelled before a new one starts, so two never go on reading side by side.
    // A start while paused just keeps the client, and resume comes back here.
    if (m_loop) m_loop->cancel();
    m_loop.reset();
    if (!m_client || m_paused) return;
    const APIClient client = *m_client;
    m_loop = OwnedTask::start(this, QStringLiteral("settings status prefetch"),
                              [this, client](CancellationToken token) { return loop(client, token); });
}

QCoro::Task<void> SettingsStatusPrefetch::loop(APIClient client, CancellationToken token)
{
    // The object may be destroyed while the coroutine is suspended, so the token and self are
    // checked after each co_await before a member is used.
    QPointer<SettingsStatusPrefetch> self(this);
    while (!token.isCancelled()) {
        // Wall time, in steps: uptime stands still while the machine sleeps.
        while (m_lastRead) {
            // With the last read 870,000 ms ago, 30,000 are left and one short sleep follows;
            // after 100,000 ms, 800,000 are left and the sleep is cut to 60,000. A zero or
            // negative rest means the read is due.
            const qint64 left = intervalMs - m_lastRead->msecsTo(m_clock.now());
            if (left <= 0) break;
            auto sleeping = m_clock.sleepFor(std::min(left, waitStepMs), token);
            co_await std::move(sleeping);
            if (token.isCancelled() || !self) co_return;
        }
        if (token.isCancelled() || !self) co_return;
        // Taken before the fetch, so a forget during it makes record ignore the answers.
        const int generation = m_generation;
        auto fetching = CLISignInAnswerRules::fetchAnswers(client, CLISignInAnswerRules::plan(*m_sources.machines()), false, token);
        const CLISignInAnswers answers = co_await std::move(fetching);
        // Giving up leaves m_lastRead as it was, so the next schedule finds the read still due.
        if (token.isCancelled() || !self || prefetchGaveUp(answers)) co_return;
        // Failed answers count as a read too, so an unreachable machine is asked again after the
        // interval and not in a tight loop.
        m_lastRead = m_clock.now();
        ++m_readsDone;
        record(answers, generation, m_sources.registryLoaded());
        Q_EMIT readDone();
    }
}

} // namespace tolvane
