#pragma once
// The process-wide owner of the three URL sessions that GETs travel on (GET,
// download, long poll) and of the facts that explain a failed GET: lifecycle
// dates, the two epochs, recent status-0 failures and the last network path.
// Main thread only (all network work runs there).
//
// The desktop never reports background or foreground transitions, and builds
// the shared policy with path observation and status-0 resets off: sessions
// are made once, both epochs stay 0, and a failed GET is ignored when
// cancelled and surfaced otherwise. Everything else is built and tested with
// injected clocks all the same.

#include "TolvaneKit/networking/transport/GETFailure.h"
#include "TolvaneKit/networking/transport/NetworkPathSnapshot.h"
#include "TolvaneKit/networking/transport/SingleFlightRequestCoalescer.h"
#include "TolvaneKit/networking/transport/TransportResetReason.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace tolvane {

class Clock;
class NetworkPathMonitor;
class URLSession;

struct ResumeNetworkPolicyOptions {
    using SessionFactory = std::function<URLSession*()>;
    URLSession* session = nullptr;
    URLSession* downloadSession = nullptr;
    URLSession* longPollSession = nullptr;
    SessionFactory sessionFactory;
    SessionFactory downloadSessionFactory;
    SessionFactory longPollSessionFactory;
    bool observeNetworkPath = false;
    bool statusZeroResetEnabled = false;
    std::function<bool()> pathSatisfied;                       // default: the shared monitor
    std::function<void(TransportResetReason)> onSessionRotated;
    NetworkPathMonitor* pathMonitor = nullptr;                 // default: the shared monitor
    Clock* clock = nullptr;                                    // default: the system clock
};

class ResumeNetworkPolicy : public QObject {
    Q_OBJECT
public:
    using SessionFactory = std::function<URLSession*()>;
    enum class FailureAction { retrySilently, surface, ignore };
    enum class SessionKind { get, download, longPoll };

    static constexpr qint64 resumeWindowMs = 10'000;
    static constexpr qint64 sleepGapThresholdMs = 2'000;
    static constexpr qint64 statusZeroFailureWindowMs = 20'000;
    static constexpr int statusZeroFailureThreshold = 2;
    static constexpr qint64 transportResetCooldownMs = 10'000;
    static constexpr qint64 transportResetRetryWindowMs = 2'000;
    static constexpr bool platformSupportsTransportReset = false;

    using Options = ResumeNetworkPolicyOptions;

    explicit ResumeNetworkPolicy(Options options = Options(), QObject* parent = nullptr);
    ~ResumeNetworkPolicy() override;

    static ResumeNetworkPolicy& shared();
    static URLSession* makeDefaultGETSession();
    static URLSession* makeDefaultDownloadSession();
    static URLSession* makeDefaultLongPollSession();

    SingleFlightRequestCoalescer& coalescer() { return m_coalescer; }
    bool isObservingNetworkPath() const { return m_observeNetworkPath; }
    bool isStatusZeroResetEnabled() const { return m_statusZeroResetEnabled; }

    URLSession* session() const { return m_active; }
    URLSession* downloadSession() const { return m_activeDownload; }
    URLSession* longPollSession() const { return m_activeLongPoll; }
    bool isBackgrounded() const { return m_backgrounded; }
    std::optional<QDateTime> lastBackgroundAt() const { return m_backgroundAt; }
    std::optional<QDateTime> appResumedAt() const { return m_resumedAt; }
    qint64 currentEpoch() const { return m_epoch; }
    qint64 currentBackgroundEpoch() const { return m_backgroundEpoch; }
    qint64 currentTransportResetCount() const { return m_transportResetCount; }

    /// One borrow of a session; ends once (explicitly or when destroyed).
    class SessionBorrow {
    public:
        SessionBorrow(QPointer<ResumeNetworkPolicy> policy, URLSession* session);
        ~SessionBorrow();
        SessionBorrow(const SessionBorrow&) = delete;
        SessionBorrow& operator=(const SessionBorrow&) = delete;
        URLSession* session() const { return m_session; }
        void end();

    private:
        QPointer<ResumeNetworkPolicy> m_policy;
        URLSession* m_session;
    };
    std::unique_ptr<SessionBorrow> borrow(SessionKind kind);
    std::unique_ptr<SessionBorrow> borrowGETSession() { return borrow(SessionKind::get); }
    std::unique_ptr<SessionBorrow> borrowDownloadSession() { return borrow(SessionKind::download); }
    std::unique_ptr<SessionBorrow> borrowLongPollSession() { return borrow(SessionKind::longPoll); }
    void endBorrow(URLSession* session);
    int borrowCount(URLSession* session) const { return m_borrowsBySession.value(session, 0); }
    int retiredCount() const { return int(m_retiredSessions.size()); }

    // Application lifecycle.
    void didEnterBackground(const QDateTime& at);
    void willEnterForeground(const QDateTime& at);
    bool consumeForegroundRefreshRequest();

    // Telemetry readings.
    bool spannedBackground(const QDateTime& startedAt, std::optional<qint64> startBackgroundEpoch,
                           const QDateTime& finishedAt) const;
    bool spannedSuspension(const QDateTime& startedAt, const QDateTime& finishedAt) const;
    /// Uptimes in milliseconds; a missing end uptime reads the clock now.
    bool spannedSuspension(const QDateTime& startedAt, const QDateTime& finishedAt, std::optional<qint64> startUptimeMs,
                           std::optional<qint64> endUptimeMs) const;
    std::optional<QString> appResumedAtISO(const QDateTime& requestStartedAt);

    // Failed GETs and transport resets.
    FailureAction failureAction(const GETFailure& failure, const QDateTime& requestStartedAt, int attempt,
                                const QDateTime& now) const;
    bool recordStatusZeroGETFailure(const GETFailure& failure, bool spannedSuspension, const QDateTime& at);
    bool handleNetworkPathUpdate(const NetworkPathSnapshot& snapshot, const QDateTime& at);
    bool rotateSessionForTransportReset(TransportResetReason reason, const QDateTime& at);

    Clock* clock() const { return m_clock; }

private:
    static void cancelGETTasks(URLSession* session);
    void dispose(URLSession* session, bool cancelNow);
    URLSession* adopt(URLSession* session);

    SingleFlightRequestCoalescer m_coalescer;
    bool m_observeNetworkPath;
    bool m_statusZeroResetEnabled;
    SessionFactory m_makeSession;
    SessionFactory m_makeDownloadSession;
    SessionFactory m_makeLongPollSession;
    std::function<bool()> m_pathSatisfied;
    std::function<void(TransportResetReason)> m_telemetryHandler;
    Clock* m_clock;
    QPointer<NetworkPathMonitor> m_pathMonitor;

    URLSession* m_active = nullptr;
    URLSession* m_activeDownload = nullptr;
    URLSession* m_activeLongPoll = nullptr;
    std::optional<QDateTime> m_backgroundAt;
    std::optional<QDateTime> m_foregroundAt;
    std::optional<QDateTime> m_resumedAt;
    std::optional<QString> m_resumedAtCachedISO;
    bool m_foregroundRefreshPending = false;
    bool m_backgrounded = false;
    qint64 m_epoch = 0;
    qint64 m_backgroundEpoch = 0;
    QList<QDateTime> m_statusZeroFailureDates;
    std::optional<QDateTime> m_lastTransportResetAt;
    qint64 m_transportResetCount = 0;
    std::optional<NetworkPathSnapshot> m_lastObservedPath;
    std::optional<NetworkPathSnapshot> m_lastSatisfiedPath;
    std::optional<QUuid> m_pathObserverID;
    QHash<URLSession*, int> m_borrowsBySession;
    QHash<URLSession*, QPointer<URLSession>> m_retiredSessions;
};

} // namespace tolvane
