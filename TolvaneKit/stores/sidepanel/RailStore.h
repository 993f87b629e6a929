#pragma once
// The state of one session's side panel: open or closed, the selected tab,
// the last loaded snapshot with the flags that say what loaded, failed or is
// being retried, and the owner's three edits (add a to-do, change a to-do's
// state, answer a test). All data comes through the one `RailClient` the
// store is made with.
//
// Refresh: seven requests one after another (summary, to-dos, pages, files,
// helpers, tests, questions); a failed part keeps its old data and marks its
// tab failed; the snapshot and flags are published only when they differ, so
// an unchanged poll redraws nothing. An overlapping refresh is dropped. After
// a failed refresh a quiet retry follows after 2 s, then 5 s; the third
// failure in a row shows "Could not reach Tolvane — Retry" and every failed
// refresh logs "DROVANIX rail refresh failed: <texts joined by "; ">".
//
// Polling: while open, a refresh at once and then every 20 s on the clock.
// Opening and closing go through `setOpen` with a source word that becomes a
// "rail" breadcrumb ("show_pill", "hide_scrim", ...; "show"/"hide" alone for
// an empty source); the same value again records nothing.
//
// Edits change the snapshot at once, send, and refresh. A failed state change
// or answer puts the entry's previous value back unless a refresh replaced
// the entry meanwhile, then sets `error` to the failure's text.
//
// The selected tab is remembered under "sessionRail.lastTab" (older names are
// read through `openTab`'s aliases). Main thread only; no widget headers.

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/models/organizer/RailQuestions.h"
#include "TolvaneKit/models/sidepanel/RailRecords.h"
#include "TolvaneKit/models/sidepanel/RailTab.h"
#include "TolvaneKit/networking/sidepanel/RailClient.h"

#include <QtCore/QObject>
#include <QtCore/QSet>

#include <memory>
#include <optional>

namespace tolvane {

class Clock;
class CrashLaunchContext;

/// What a side panel store uses besides its client.
struct RailStoreServices {
    /// The clock of the polling loop, the retries and edit times (null: the system's).
    Clock* clock = nullptr;
    /// Where open and close breadcrumbs go (null: none are left).
    std::shared_ptr<CrashLaunchContext> breadcrumbs;
};

class RailStore : public QObject {
    Q_OBJECT
public:
    static inline const QString lastTabStorageKey = QStringLiteral("sessionRail.lastTab");
    static inline const QString unreachableText = QStringLiteral("Could not reach Tolvane \u2014 Retry");
    static constexpr qint64 pollIntervalMs = 20'000;
    /// Process-wide switch; when false failed refreshes schedule no retry.
    static inline bool quietRetryEnabled = true;

    using Services = RailStoreServices;

    explicit RailStore(RailClient client, Services services = {}, QObject* parent = nullptr);
    ~RailStore() override;

    const RailClient& client() const { return m_client; }
    Clock& clock() const { return *m_clock; }

    bool isOpen() const { return m_isOpen; }
    RailTab tab() const { return m_tab; }
    /// Every assignment (also of the same tab) stores it under the last-tab key.
    void setTab(RailTab tab);
    const std::optional<RailSessionSectionRequest>& sessionSectionRequest() const { return m_sectionRequest; }
    const RailSnapshot& snapshot() const { return m_snapshot; }
    const std::optional<QString>& error() const { return m_error; }
    bool loaded() const { return m_loaded; }
    bool updating() const { return m_updating; }
    const QSet<RailTab>& failed() const { return m_failed; }
    const std::optional<QString>& questionError() const { return m_questionError; }
    qint64 consecutiveFailures() const { return m_consecutiveFailures; }
    bool isRefreshing() const { return m_isRefreshing; }
    bool isPolling() const { return m_timer.has_value(); }
    bool hasPendingRetry() const { return m_retryTask.has_value(); }

    void setOpen(bool open, const QString& source);
    void toggle(const QString& source) { setOpen(!m_isOpen, source); }
    void openSessionSection(RailSessionSection section);
    /// A tab by name, with the aliases "helpers", "files", "ai", "ai_tasks",
    /// "aiTasks" (Session and a section request) and "tests", "test" (To Do);
    /// any other text selects Pages.
    void openTab(const QString& name);

    /// Loaded and the tab's data did not fail in the last refresh.
    bool showsEmpty(RailTab tab) const;
    /// The number on the tab's badge: from the summary until the first
    /// refresh ends, from the lists afterwards; Session always 0.
    qint64 count(RailTab tab) const;
    /// Pages + To Do + Questions.
    qint64 badge() const;

    void startPolling();
    void stopPolling();

    /// Reloads everything (see above); returns at once while one runs.
    QCoro::Task<void> refresh();
    /// The summary alone into `snapshot.summary`; a failure changes nothing.
    QCoro::Task<void> refreshBadge();
    /// The owner's Retry: healthy values first, then a refresh.
    QCoro::Task<void> retry();
    /// Adds a to-do for the owner; false (and nothing sent) for blank text.
    QCoro::Task<bool> add(QString text);
    QCoro::Task<void> setState(RailTodo todo, RailTodoState state);
    QCoro::Task<void> mark(RailTest test, QString result, std::optional<QString> note);

    /// The publish step of a refresh: the working copy, the failed tabs and
    /// the failure texts of its requests (what `refresh` does after its last
    /// answer; the benchmark runs it on its own answers). Needs no refresh running.
    void finishRefresh(const RailSnapshot& working, const QSet<RailTab>& failed, const QStringList& failures);

    /// The same started as owned tasks, for views that do not wait.
    void startRefresh();
    void startRetry();
    void startSetState(const RailTodo& todo, RailTodoState state);
    void startMark(const RailTest& test, const QString& result, const std::optional<QString>& note);

    /// How many refreshes published anything (tests and the benchmark).
    int publishCount() const { return m_publishCount; }

Q_SIGNALS:
    void openChanged(bool open);
    void tabChanged(RailTab tab);
    void sessionSectionRequested(const RailSessionSectionRequest& request);
    /// The snapshot differs from the last one published.
    void snapshotChanged();
    /// `error`, `loaded`, `updating`, `failed` or `questionError` changed.
    void statusChanged();

private:
    friend struct RailStoreAccess;
    void record(const QString& name);
    void scheduleQuietRetry();
    void cancelRetry();
    void setError(const std::optional<QString>& error);
    void setUpdating(bool updating);
    void publishSnapshot(const RailSnapshot& snapshot);
    void restoreTab();

    RailClient m_client;
    Clock* m_clock;
    std::shared_ptr<CrashLaunchContext> m_breadcrumbs;
    CancellationToken m_life;

    bool m_isOpen = false;
    RailTab m_tab = RailTab::pages;
    std::optional<RailSessionSectionRequest> m_sectionRequest;
    RailSnapshot m_snapshot;
    std::optional<QString> m_error;
    bool m_loaded = false;
    bool m_updating = false;
    QSet<RailTab> m_failed;
    std::optional<QString> m_questionError;

    std::optional<CancellationToken> m_timer;
    std::optional<CancellationToken> m_retryTask;
    bool m_isRefreshing = false;
    qint64 m_consecutiveFailures = 0;
    /// Counts snapshot publications, so an edit can tell whether a refresh replaced its entry.
    quint64 m_generation = 0;
    int m_publishCount = 0;
};

} // namespace tolvane
