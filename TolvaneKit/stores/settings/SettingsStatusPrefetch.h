#pragma once
// The settings status cache: the last saved answers of the CLI sign-in state,
// so that the "CLIs" page paints at once before any request. One instance is
// held by the application context.
//
// With a file it reads the copy at creation (a missing file is no copy; a
// malformed one is ignored with a log line) and writes every new content
// through its own serial writer: atomically, the folder 0700 and the file
// 0600. While started (a client, the application active) it reads the live
// state in the background: at once when it never read, then every 15 minutes
// on the injected clock, with no server refresh.
//
// Loads record their answers with the generation they started under; a record
// of an older generation is ignored. Every forget (stop, another account)
// starts a new generation and removes the file after every write queued
// before it, so a load begun before the account changed never brings back a
// copy. Main thread.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/machines/MachineDirectory.h"
#include "TolvaneKit/networking/APIClient.h"
#include "TolvaneKit/models/skills/Skill.h"
#include "TolvaneKit/models/skills/SkillsStatusResponse.h"
#include "TolvaneKit/stores/settings/SettingsStatusCopy.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>

namespace tolvane {

class AtomicFileWriter;
class Clock;
struct CLISignInAnswers;

/// The last skills list and fleet skills status recorded for the Skills page
/// (kept in memory), with the account it was recorded for.
struct SettingsSkillsCopy {
    QList<Skill> skills;
    std::optional<SkillsStatusResponse> status;
    std::optional<QString> account;

    friend bool operator==(const SettingsSkillsCopy&, const SettingsSkillsCopy&) = default;
};

class SettingsStatusPrefetch : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 intervalMs = 900'000;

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

    /// The last skills copy (forgotten with the other copies).
    const std::optional<SettingsSkillsCopy>& skillsCopy() const { return m_skills; }
    /// Keeps a fresh skills list as the skills copy when `generation` is still
    /// the current one: an absent `status` keeps the previous copy's status
    /// of the same account; the account is the adopted one (else the previous
    /// copy's). An older generation is ignored.
    void recordSkills(const QList<Skill>& skills, const std::optional<SkillsStatusResponse>& status, int generation);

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
    void forget();
    void schedule();
    QCoro::Task<void> loop(APIClient client, CancellationToken token);

    Clock& m_clock;
    std::optional<QString> m_file;
    Sources m_sources;
    std::unique_ptr<AtomicFileWriter> m_writer;
    int m_generation = 0;
    bool m_paused = false;
    int m_readsDone = 0;
    int m_diskWritesDone = 0;
    std::optional<QString> m_account;
    std::optional<SettingsStatusCopy> m_saved;
    std::optional<SettingsSkillsCopy> m_skills;
    std::optional<SettingsStatusCopy> m_persisted;
    std::optional<APIClient> m_client;
    std::optional<CancellationToken> m_loop;
    std::optional<QDateTime> m_lastRead;
};

} // namespace tolvane
