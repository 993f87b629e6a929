#pragma once
// The settings status cache: the last saved answers of the CLI sign-in state,
// so that the "CLIs" page paints at once before any request. One instance is
// held by the application context.
//
// With a file it reads both copies at creation ("settings-status.json" and
// "settings-skills.json" beside it; a missing file is no copy, a malformed
// one is ignored with a log line) and writes every new content through its
// own serial worker: atomically, the folder 0700 and the files 0600. While
// started (a client, the application active) it reads the live state in the
// background: at once when it never read, then every 15 minutes of wall time
// on the injected clock (waited in steps, so a machine that slept through the
// interval reads soon after it wakes), with no server refresh.
//
// Loads record their answers with the generation they started under; a record
// of an older generation is ignored. Every forget (stop, another account)
// advances the generation fence and removes both files after every write
// queued before it; each queued write reads the fence when its turn comes and
// is dropped when its generation is gone, so a load begun before the account
// changed never brings back a copy. Main thread (the worker touches only the
// files and the fence).

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/machines/MachineDirectory.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/models/skills/Skill.h"
#include "TolvaneKit/models/skills/SkillsStatusResponse.h"
#include "TolvaneKit/stores/settings/PrefetchGenerationFence.h"
#include "TolvaneKit/stores/settings/SettingsSkillsCopy.h"
#include "TolvaneKit/stores/settings/SettingsStatusCopy.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>

class QThreadPool;

namespace tolvane {

class Clock;
struct CLISignInAnswers;

class SettingsStatusPrefetch : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 intervalMs = 900'000;
    /// The loop re-reads wall time at least this often while it waits.
    static constexpr qint64 waitStepMs = 60'000;

    struct Sources {
        /// The machine registry state a background read asks (default: the process-wide snapshot).
        std::function<std::shared_ptr<const MachineDirectory>()> machines;
        /// Whether the registry has been filled from the server (default: the snapshot's flag).
        std::function<bool()> registryLoaded;
    };

    /// `file` none: the copy is kept in memory only.
    explicit SettingsStatusPrefetch(Clock& clock, std::optional<QString> file = std::nullopt, Sources sources = {},
                                    QObject* parent = nullptr);
    ~SettingsStatusPrefetch() override;

    /// "settings-status.json" in `cacheFolder`.
    static QString fileIn(const QString& cacheFolder);
    /// The skills file beside the status file in use (none without a file).
    std::optional<QString> skillsFile() const;

    /// The copy when no account is adopted, or when it is the adopted account's.
    std::optional<SettingsStatusCopy> saved() const;
    int generation() const { return m_generation; }
    const std::optional<QString>& account() const { return m_account; }
    bool paused() const { return m_paused; }
    bool running() const { return m_loop.has_value(); }
    /// Background reads that were recorded.
    int readsDone() const { return m_readsDone; }
    /// Copies handed to the writer.
    int diskWritesDone() const { return m_diskWritesDone; }

    /// Keeps the answers of one load as the new copy, stamped with the
    /// clock's time: a failed matrix keeps the saved one, a failed machine
    /// keeps its saved status; with `registryLoaded` false saved machines the
    /// answers do not list stay after the listed ones. Nothing happens when
    /// `generation` is not the current one. The file is written when the
    /// content changed (or always with `writeSynchronously`, waiting for it).
    void record(const CLISignInAnswers& answers, int generation, bool registryLoaded, bool writeSynchronously = false);
    /// The same for answers already in the cache's form (no machine failed).
    void record(const SettingsStatusCopy::PreparedAnswers& answers, int generation, bool registryLoaded, bool writeSynchronously = false);

    /// The last skills copy, whatever its account (forgotten with the other copies).
    const std::optional<SettingsSkillsCopy>& skillsCopy() const { return m_skills; }
    /// The skills copy under the rule of `saved`.
    std::optional<SettingsSkillsCopy> savedSkills() const;
    /// Keeps a fresh skills list as the skills copy when `generation` is still
    /// the current one: an absent `status` keeps the previous copy's status
    /// of the same account; the account is the adopted one (else the previous
    /// copy's). An older generation is ignored. The skills file is written
    /// when the copy changed (or always with `writeSynchronously`, waiting).
    void recordSkills(const QList<Skill>& skills, const std::optional<SkillsStatusResponse>& status, int generation,
                      bool writeSynchronously = false);

    /// Reads in the background with `client` from now on (restarting the loop).
    void start(APIClient client);
    /// Drops the client, the loop, the last read time and the account, then
    /// forgets the copy (memory and file).
    void stop();
    /// Binds the copy to `account`: the same account does nothing; another
    /// one, or a copy of another (or no) account, is forgotten and the loop
    /// reads at once.
    void adopt(const QString& account);
    /// The application went inactive: the loop stops until `resume`.
    void pause();
    void resume();
    /// Waits until every queued write and removal is on disk (tests, quitting).
    void flush();

Q_SIGNALS:
    void savedChanged();
    void readDone();

private:
    void keep(SettingsStatusCopy copy, bool writeSynchronously);
    /// Queues the write of `bytes` to `path` for the current generation.
    void queueWrite(const QString& path, QByteArray bytes, const QString& what, bool wait);
    void forget();
    void schedule();
    QCoro::Task<void> loop(APIClient client, CancellationToken token);

    Clock& m_clock;
    std::optional<QString> m_file;
    Sources m_sources;
    std::unique_ptr<QThreadPool> m_writer;
    PrefetchGenerationFence m_fence;
    int m_generation = 0;
    bool m_paused = false;
    int m_readsDone = 0;
    int m_diskWritesDone = 0;
    std::optional<QString> m_account;
    std::optional<SettingsStatusCopy> m_saved;
    std::optional<SettingsSkillsCopy> m_skills;
    std::optional<SettingsSkillsCopy> m_persistedSkills;
    std::optional<SettingsStatusCopy> m_persisted;
    std::optional<APIClient> m_client;
    std::optional<CancellationToken> m_loop;
    std::optional<QDateTime> m_lastRead;
};

} // namespace tolvane
