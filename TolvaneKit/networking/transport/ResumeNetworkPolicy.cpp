/*
 * Hands out the current sessions as counted borrows, replaces them on a return to the foreground
 * or a transport reset, and judges failed GETs by the dates those events leave behind. A replaced
 * session that is still borrowed waits in the retired map until its last borrow ends; one without
 * borrows is ended at once. Status-0 failures and path changes both lead to
 * rotateSessionForTransportReset, which holds the cooldown. State is updated before old tasks are
 * cancelled, so that code woken by a cancel sees the new state.
 */
#include "TolvaneKit/networking/transport/ResumeNetworkPolicy.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/transport/BackgroundStreamRegistry.h"
#include "TolvaneKit/networking/transport/NetworkPathMonitor.h"
#include "TolvaneKit/networking/transport/URLSession.h"

#include <QtCore/QCoreApplication>

namespace tolvane {

QString toString(TransportResetReason reason)
{
    switch (reason) {
    case TransportResetReason::status0Twice: return QStringLiteral("status0_twice");
    case TransportResetReason::pathChange: return QStringLiteral("path_change");
    case TransportResetReason::vpnChange: return QStringLiteral("vpn_change");
    }
    return {};
}

std::optional<TransportResetReason> transportResetReasonFromString(const QString& raw)
{
    // A new reason must be added to this list as well as to toString, or its text will not parse
    // back.
    for (auto r : {TransportResetReason::status0Twice, TransportResetReason::pathChange, TransportResetReason::vpnChange})
        if (toString(r) == raw) return r;
    return std::nullopt;
}

URLSession* ResumeNetworkPolicy::makeDefaultGETSession()
{
    return new URLSession(URLSessionConfiguration{16, std::nullopt, 90'000});
}

URLSession* ResumeNetworkPolicy::makeDefaultDownloadSession()
{
    return new URLSession(URLSessionConfiguration{8, std::nullopt, 600'000});
}

URLSession* ResumeNetworkPolicy::makeDefaultLongPollSession()
{
    return new URLSession(URLSessionConfiguration{4, 45'000, 90'000});
}

ResumeNetworkPolicy::ResumeNetworkPolicy(Options options, QObject* parent)
    : QObject(parent)
    , m_observeNetworkPath(options.observeNetworkPath)
    , m_statusZeroResetEnabled(options.statusZeroResetEnabled)
    , m_telemetryHandler(std::move(options.onSessionRotated))
    , m_clock(options.clock ? options.clock : Clock::system())
    , m_pathMonitor(options.pathMonitor)
{
    if (options.session) {
        m_active = adopt(options.session);
        // With one injected session, all three roles may point to the same object, so later code
        // must cope with duplicates among them.
        m_activeDownload = adopt(options.downloadSession ? options.downloadSession : options.session);
        m_activeLongPoll = adopt(options.longPollSession ? options.longPollSession : options.session);
    } else {
        m_active = adopt(makeDefaultGETSession());
        m_activeDownload = adopt(options.downloadSession ? options.downloadSession : makeDefaultDownloadSession());
        m_activeLongPoll = adopt(options.longPollSession ? options.longPollSession : makeDefaultLongPollSession());
    }
    m_makeSession = options.sessionFactory ? options.sessionFactory : SessionFactory(&makeDefaultGETSession);
    // A general factory also serves downloads and long polls unless they have their own, so an
    // injected factory is never mixed with default sessions.
    m_makeDownloadSession = options.downloadSessionFactory ? options.downloadSessionFactory
                            : options.sessionFactory      ? options.sessionFactory
                                                          : SessionFactory(&makeDefaultDownloadSession);
    m_makeLongPollSession = options.longPollSessionFactory ? options.longPollSessionFactory
                            : options.sessionFactory       ? options.sessionFactory
                                                           : SessionFactory(&makeDefaultLongPollSession);
    if (options.pathSatisfied) {
        m_pathSatisfied = options.pathSatisfied;
    } else {
        // The weak pointer lets the check fall back to the shared monitor if the injected one is
        // destroyed first.
        QPointer<NetworkPathMonitor> monitor = m_pathMonitor;
        m_pathSatisfied = [monitor] { return monitor ? monitor->isSatisfied() : NetworkPathMonitor::shared().isSatisfied(); };
    }
    if (m_observeNetworkPath) {
        NetworkPathMonitor* monitor = m_pathMonitor ? m_pathMonitor.data() : &NetworkPathMonitor::shared();
        // Remembered so that the destructor removes the observer from the same monitor it was
        // registered with.
        m_pathMonitor = monitor;
        QPointer<ResumeNetworkPolicy> self(this);
        m_pathObserverID = monitor->observeChanges([self](const NetworkPathSnapshot& snapshot) {
            if (self) self->handleNetworkPathUpdate(snapshot, self->m_clock->now());
        });
    }
}

ResumeNetworkPolicy::~ResumeNetworkPolicy()
{
    if (m_pathObserverID && m_pathMonitor) m_pathMonitor->removeObserver(*m_pathObserverID);
    // The requests a session wakes when it ends still read this policy (its
    // clock, its telemetry): end them now, while the policy is whole, not when
    // the sessions go with the children of what is left of it.
    for (URLSession* session : findChildren<URLSession*>(Qt::FindDirectChildrenOnly)) session->invalidateAndCancel();
}

ResumeNetworkPolicy& ResumeNetworkPolicy::shared()
{
    // The parent is fixed by the first call: the application object owns the policy only if it
    // exists by then.
    static ResumeNetworkPolicy* policy = new ResumeNetworkPolicy(Options{}, QCoreApplication::instance());
    return *policy;
}

URLSession* ResumeNetworkPolicy::adopt(URLSession* session)
{
    // A session that already has a parent keeps it, and the destructor, which ends direct children
    // only, then leaves that session to its owner.
    if (session && !session->parent()) session->setParent(this);
    return session;
}

ResumeNetworkPolicy::SessionBorrow::SessionBorrow(QPointer<ResumeNetworkPolicy> policy, URLSession* session)
    : m_policy(std::move(policy))
    , m_session(session)
{
}

ResumeNetworkPolicy::SessionBorrow::~SessionBorrow()
{
    end();
}

void ResumeNetworkPolicy::SessionBorrow::end()
{
    // Clearing the pointer first makes a second end(), or the destructor after an explicit end(),
    // do nothing, so one borrow is never counted down twice. It is also null when the policy was
    // destroyed before the borrow.
    QPointer<ResumeNetworkPolicy> policy = std::exchange(m_policy, nullptr);
    if (policy) policy->endBorrow(m_session);
}

std::unique_ptr<ResumeNetworkPolicy::SessionBorrow> ResumeNetworkPolicy::borrow(SessionKind kind)
{
    URLSession* session = kind == SessionKind::get ? m_active : kind == SessionKind::download ? m_activeDownload : m_activeLongPoll;
    // Counted by session, not by kind: if GETs and downloads share one session, their borrows add
    // up and it stays alive until both are done.
    ++m_borrowsBySession[session];
    return std::make_unique<SessionBorrow>(QPointer<ResumeNetworkPolicy>(this), session);
}

void ResumeNetworkPolicy::endBorrow(URLSession* session)
{
    const int n = m_borrowsBySession.value(session, 0);
    QPointer<URLSession> retired;
    if (n <= 1) {
        m_borrowsBySession.remove(session);
        // For a session that is still current this takes a null pointer, so its last borrow ends
        // without invalidating it. Only a retired session is ended here.
        retired = m_retiredSessions.take(session);
    } else {
        m_borrowsBySession[session] = n - 1;
    }
    if (retired) retired->finishTasksAndInvalidate();
}

void ResumeNetworkPolicy::cancelGETTasks(URLSession* session)
{
    if (session) session->cancelTasks([](const QByteArray& method) { return method.toUpper() == "GET"; });
}

void ResumeNetworkPolicy::dispose(URLSession* session, bool cancelNow)
{
    if (!session) return;
    if (cancelNow) session->invalidateAndCancel();
    else session->finishTasksAndInvalidate();
}

void ResumeNetworkPolicy::didEnterBackground(const QDateTime& at)
{
    m_backgroundAt = at;
    m_backgrounded = true;
    // Both epochs move on: the first is meant for flight keys, the second lets spannedBackground
    // detect this transition without comparing dates.
    m_foregroundRefreshPending = true;
    ++m_epoch;
    ++m_backgroundEpoch;
    // The dates are already set, so a GET that fails through these cancels gets
    // FailureAction::ignore until the return to the foreground. Requests with other methods keep
    // running.
    cancelGETTasks(m_active);
    cancelGETTasks(m_activeDownload);
    cancelGETTasks(m_activeLongPoll);
    m_coalescer.cancelAll();
    BackgroundStreamRegistry::shared().cancelAll();
}

void ResumeNetworkPolicy::willEnterForeground(const QDateTime& at)
{
    const QList<URLSession*> old{m_active, m_activeDownload, m_activeLongPoll};
    // The replacements are in place before the old sessions are touched, so a request retried
    // because of the cancels below borrows a new session.
    m_active = adopt(m_makeSession());
    m_activeDownload = adopt(m_makeDownloadSession());
    m_activeLongPoll = adopt(m_makeLongPollSession());
    m_backgrounded = false;
    m_foregroundAt = at;
    m_resumedAt = at;
    m_resumedAtCachedISO.reset();
    m_statusZeroFailureDates.clear();
    ++m_epoch;
    QList<URLSession*> invalidateNow;
    for (URLSession* session : old) {
        // A borrowed session must outlive its borrowers, so endBorrow ends it later. The contains
        // check keeps a session shared by several roles from being disposed of twice.
        if (m_borrowsBySession.value(session, 0) > 0) m_retiredSessions.insert(session, session);
        else if (!invalidateNow.contains(session)) invalidateNow.append(session);
    }
    for (URLSession* session : old) cancelGETTasks(session);
    // Ends without cancelling: the GETs were cancelled just above, and what remains, such as a
    // running POST, may finish.
    for (URLSession* session : invalidateNow) dispose(session, false);
    m_coalescer.cancelAll();
}

bool ResumeNetworkPolicy::consumeForegroundRefreshRequest()
{
    // Answers true once per background and foreground pair. A foreground date left from an earlier
    // round is older than the background date and does not count.
    if (m_foregroundRefreshPending && m_backgroundAt && m_foregroundAt && *m_foregroundAt >= *m_backgroundAt) {
        m_foregroundRefreshPending = false;
        return true;
    }
    return false;
}

bool ResumeNetworkPolicy::spannedBackground(const QDateTime& startedAt, std::optional<qint64> startBackgroundEpoch,
                                            const QDateTime& finishedAt) const
{
    if (startBackgroundEpoch && *startBackgroundEpoch != m_backgroundEpoch) return true;
    if (!m_backgroundAt) return false;
    // While still in the background, a request counts even if it started after the transition.
    // With the background at 10 s, a request from 12 s to 14 s counts here, but not by the date
    // test below once the app is back.
    if (m_backgrounded && finishedAt >= *m_backgroundAt) return true;
    return startedAt <= *m_backgroundAt && *m_backgroundAt <= finishedAt;
}

bool ResumeNetworkPolicy::spannedSuspension(const QDateTime& startedAt, const QDateTime& finishedAt) const
{
    return m_backgroundAt && m_resumedAt && *m_resumedAt >= *m_backgroundAt && startedAt <= *m_resumedAt &&
           *m_resumedAt <= finishedAt;
}

bool ResumeNetworkPolicy::spannedSuspension(const QDateTime& startedAt, const QDateTime& finishedAt,
                                            std::optional<qint64> startUptimeMs, std::optional<qint64> endUptimeMs) const
{
    if (spannedSuspension(startedAt, finishedAt)) return true;
    if (!startUptimeMs) return false;
    const qint64 end = endUptimeMs ? *endUptimeMs : m_clock->uptimeMs();
    const qint64 wall = startedAt.msecsTo(finishedAt);
    // Compares wall time with uptime, relying on uptime standing still during sleep. With 10,000
    // ms of wall time and 7,500 ms of uptime the gap is 2,500 ms, which reaches the 2,000 ms
    // threshold. An uptime that runs backwards counts as zero.
    return wall - std::max<qint64>(0, end - *startUptimeMs) >= sleepGapThresholdMs;
}

std::optional<QString> ResumeNetworkPolicy::appResumedAtISO(const QDateTime& requestStartedAt)
{
    if (!m_resumedAt) return std::nullopt;
    const qint64 d = m_resumedAt->msecsTo(requestStartedAt);
    // A request may start up to 250 ms before the recorded resume and still belong to it; the
    // upper end is 10,000 ms, inclusive.
    if (d < -250 || d > resumeWindowMs) return std::nullopt;
    if (!m_resumedAtCachedISO) m_resumedAtCachedISO = m_resumedAt->toUTC().toString(Qt::ISODate);
    return m_resumedAtCachedISO;
}

ResumeNetworkPolicy::FailureAction ResumeNetworkPolicy::failureAction(const GETFailure& f, const QDateTime& start,
                                                                      int attempt, const QDateTime& now) const
{
    // The order of the tests matters. Failures of no listed kind surface even in the background,
    // and past the next two tests only a first attempt is left, so a silent retry cannot repeat
    // itself.
    if (!f.cancelled && !f.statusZero && !f.transient) return FailureAction::surface;
    if (m_backgroundAt && (!m_foregroundAt || *m_foregroundAt < *m_backgroundAt)) return FailureAction::ignore;
    if (attempt != 1) return f.cancelled ? FailureAction::ignore : FailureAction::surface;
    // The reset happened during this request and at most 2,000 ms ago, so it probably caused the
    // failure. This stands before the transient test because a plain status 0 should be retried
    // too.
    if (m_lastTransportResetAt && start <= *m_lastTransportResetAt && *m_lastTransportResetAt <= now &&
        m_lastTransportResetAt->msecsTo(now) <= transportResetRetryWindowMs)
        return FailureAction::retrySilently;
    if (!f.cancelled && !f.transient) return FailureAction::surface;
    if (m_foregroundAt) {
        if (m_backgroundAt && start <= *m_backgroundAt && *m_backgroundAt <= *m_foregroundAt)
            return FailureAction::retrySilently;
        // Either the start or the failure may lie within 10 s after the foreground. A request
        // begun 5 s before it and failing 4 s after it has a negative first distance and is caught
        // by the second.
        const qint64 sinceForeground = m_foregroundAt->msecsTo(start);
        if (sinceForeground >= 0 && sinceForeground <= resumeWindowMs) return FailureAction::retrySilently;
        const qint64 failureSinceForeground = m_foregroundAt->msecsTo(now);
        if (failureSinceForeground >= 0 && failureSinceForeground <= resumeWindowMs) return FailureAction::retrySilently;
    }
    return f.cancelled ? FailureAction::ignore : FailureAction::surface;
}

bool ResumeNetworkPolicy::recordStatusZeroGETFailure(const GETFailure& f, bool spannedSuspension, const QDateTime& at)
{
    if (!m_statusZeroResetEnabled || spannedSuspension) return false;
    if (!m_pathSatisfied()) return false;
    if (!f.statusZero) return false;
    if (m_backgrounded) return false;
    // Tested before the failure is stored, so failures during the cooldown do not count towards
    // the next reset.
    if (m_lastTransportResetAt && m_lastTransportResetAt->msecsTo(at) < transportResetCooldownMs) return false;
    const QDateTime windowStart = at.addMSecs(-statusZeroFailureWindowMs);
    // Dates later than `at` go too, as they appear when the clock is set back. Failures at 0 s and
    // 15 s reach the threshold of two; at 0 s and 25 s the first has expired.
    m_statusZeroFailureDates.removeIf([&](const QDateTime& d) { return d < windowStart || d > at; });
    m_statusZeroFailureDates.append(at);
    if (m_statusZeroFailureDates.size() < statusZeroFailureThreshold) return false;
    return rotateSessionForTransportReset(TransportResetReason::status0Twice, at);
}

bool ResumeNetworkPolicy::handleNetworkPathUpdate(const NetworkPathSnapshot& snapshot, const QDateTime& at)
{
    // The first snapshot is only a baseline; there is nothing yet to have changed from.
    if (!m_lastObservedPath) {
        m_lastObservedPath = snapshot;
        if (snapshot.isSatisfied) m_lastSatisfiedPath = snapshot;
        return false;
    }
    const NetworkPathSnapshot previous = *m_lastObservedPath;
    if (snapshot == previous) return false;
    const std::optional<NetworkPathSnapshot> lastSatisfied = m_lastSatisfiedPath;
    // Stored even when the path is down, so that coming back on the same network still differs
    // from the last snapshot and causes a reset.
    m_lastObservedPath = snapshot;
    if (!snapshot.isSatisfied) return false;
    m_lastSatisfiedPath = snapshot;
    const auto hasTunnel = [](const NetworkPathSnapshot& s) { return s.interfaces.contains(NetworkInterfaceKind::other); };
    TransportResetReason reason = TransportResetReason::pathChange;
    if (hasTunnel(previous) != hasTunnel(snapshot)) reason = TransportResetReason::vpnChange;
    else if (hasTunnel(lastSatisfied ? *lastSatisfied : snapshot) != hasTunnel(snapshot)) reason = TransportResetReason::vpnChange;
    return rotateSessionForTransportReset(reason, at);
}

bool ResumeNetworkPolicy::rotateSessionForTransportReset(TransportResetReason reason, const QDateTime& at)
{
    if (m_backgrounded) return false;
    if (m_lastTransportResetAt && m_lastTransportResetAt->msecsTo(at) < transportResetCooldownMs) return false;
    // Only the GET session is replaced; downloads and long polls keep theirs. The date is set
    // before the cancels, so failureAction can tie the failures they cause to this reset.
    m_lastTransportResetAt = at;
    ++m_transportResetCount;
    m_statusZeroFailureDates.clear();
    ++m_epoch;
    URLSession* old = m_active;
    m_active = adopt(m_makeSession());
    const bool borrowed = m_borrowsBySession.value(old, 0) >= 1;
    // Must come before cancelTasks: if a cancelled task ends the last borrow during that call,
    // endBorrow has to find the session here to invalidate it. The saved flag then keeps dispose
    // from ending it again.
    if (borrowed) m_retiredSessions.insert(old, old);
    const auto handler = m_telemetryHandler;
    if (old) old->cancelTasks();
    if (!borrowed) dispose(old, true);
    if (handler) handler(reason);
    return true;
}

} // namespace tolvane
