// The restart half of LiveContinuityStore: restart checks (cached, shared,
// two at a time), the restart itself and the progress it follows.
#include "TolvaneKit/stores/continuity/LiveContinuityStore.h"
#include "TolvaneKit/stores/continuity/LiveContinuityStoreParts.h"

#include "TolvaneKit/core/JsonDecoderHook.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/core/Waker.h"
#include "TolvaneKit/models/continuity/ContinuityRowPresentation.h"
#include "TolvaneKit/models/sessionactions/OkResponse.h"
#include "TolvaneKit/models/sessionactions/SessionRestartPresentation.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/networking/ServerFailure.h"
#include "TolvaneKit/networking/ServerOrigin.h"
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringBuilder>
#include <algorithm>

#include <QtCore/QPointer>
#include <QtCore/QStringBuilder>

#include <algorithm>

namespace tolvane {

using continuityparts::ContinuityPostAnswer;
using continuityparts::continuityClassified;
using continuityparts::continuityDecode;
using continuityparts::continuityIdentity;
using continuityparts::continuityIsoNow;
using continuityparts::continuitySend;

std::optional<SessionRestartAvailability> LiveContinuityStore::cachedRestartAvailability(const QString& machine,
                                                                                         const QString& cli) const
{
    const auto it = m_availability.constFind(machine + QLatin1Char('|') + cli);
    if (it == m_availability.constEnd()) return std::nullopt;
    return it->value;
}

QCoro::Task<void> LiveContinuityStore::acquireRestartCheckSlot()
{
    QPointer<LiveContinuityStore> self(this);
    while (self && !m_closing && m_activeChecks >= maxConcurrentRestartChecks) {
        auto waker = std::make_shared<Waker>();
        m_checkWaiters.append(waker);
        co_await waker->wait();
    }
    if (!self || m_closing) throw APIError::cancelled();
    ++m_activeChecks;
}

void LiveContinuityStore::releaseRestartCheckSlot()
{
    m_activeChecks = std::max(0, m_activeChecks - 1);
    if (!m_checkWaiters.isEmpty()) m_checkWaiters.takeFirst()->wake();
}

QCoro::Task<std::optional<SessionRestartAvailability>> LiveContinuityStore::restartAvailability(QString machine,
                                                                                                QString cli)
{
    const QString key = machine + QLatin1Char('|') + cli;
    if (const auto it = m_availability.constFind(key);
        it != m_availability.constEnd() && uptimeMs() - it->atMs < availabilityFreshMs)
        co_return it->value;
    std::shared_ptr<InFlight> flight = m_inFlight.value(key);
    if (!flight) {
        flight = std::make_shared<InFlight>();
        m_inFlight.insert(key, flight);
        OwnedTask::start(this, QStringLiteral("restart availability"),
                         [self = QPointer<LiveContinuityStore>(this), machine, cli, flight](CancellationToken) -> QCoro::Task<void> {
                             if (!self) co_return;
                             co_await self->runAvailabilityCheck(machine, cli, flight);
                         });
    }
    if (!flight->done) {
        auto waker = std::make_shared<Waker>();
        flight->waiters.append(waker);
        co_await waker->wait();
    }
    // A copy: returning the shared lvalue itself would move it away from the other waiters.
    std::optional<SessionRestartAvailability> result = flight->result;
    co_return result;
}

QCoro::Task<void> LiveContinuityStore::runAvailabilityCheck(QString machine, QString cli,
                                                            std::shared_ptr<InFlight> flight)
{
    QPointer<LiveContinuityStore> self(this);
    const QString key = machine + QLatin1Char('|') + cli;
    const auto settle = [flight](std::optional<SessionRestartAvailability> result) {
        flight->result = std::move(result);
        flight->done = true;
        const QList<std::shared_ptr<Waker>> waiters = std::exchange(flight->waiters, {});
        for (const std::shared_ptr<Waker>& w : waiters) w->wake();
    };
    try {
        co_await acquireRestartCheckSlot();
    } catch (...) {
        settle(std::nullopt);
        co_return;
    }
    if (!self) {
        settle(std::nullopt);
        co_return;
    }
    if (const auto it = m_availability.constFind(key);
        it != m_availability.constEnd() && uptimeMs() - it->atMs < availabilityFreshMs) {
        const SessionRestartAvailability fresh = it->value;
        releaseRestartCheckSlot();
        m_inFlight.remove(key);
        settle(fresh);
        co_return;
    }
    std::optional<SessionRestartAvailability> answer;
    std::exception_ptr failure;
    try {
        QCoro::Task<SessionRestartAvailability> asking =
            client().get<SessionRestartAvailability>(Endpoint::sessionRestartCapability(machine, cli));
        answer = co_await std::move(asking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        settle(std::nullopt);
        co_return;
    }
    if (answer) {
        m_availability.insert(key, Availability{uptimeMs(), *answer});
    } else {
        const QString text = ErrorUserText::of(failure);
        Log::failure(QStringLiteral("restart availability failed for %1/%2: %3").arg(machine, cli, text));
        setNotice(QStringLiteral("Could not check restart support: ") + text);
    }
    releaseRestartCheckSlot();
    m_inFlight.remove(key);
    settle(answer);
}

QCoro::Task<void> LiveContinuityStore::prefetchRestartAvailability(QList<Pair> pairs)
{
    QPointer<LiveContinuityStore> self(this);
    const qint64 noted = uptimeMs();
    QSet<QString> met;
    QList<Pair> kept;
    for (const Pair& pair : pairs) {
        const QString key = pair.first + QLatin1Char('|') + pair.second;
        if (met.contains(key)) continue;
        met.insert(key);
        if (const auto it = m_availability.constFind(key);
            it != m_availability.constEnd() && noted - it->atMs < availabilityFreshMs)
            continue;
        kept.append(pair);
    }
    if (kept.isEmpty()) co_return;
    // At most two children at a time: each lane walks the kept pairs in turn.
    struct Lanes {
        QList<Pair> queue;
        int running = 0;
        Waker allDone;
    };
    auto lanes = std::make_shared<Lanes>();
    lanes->queue = kept;
    const auto lane = [self, lanes]() -> QCoro::Task<void> {
        while (self && !lanes->queue.isEmpty()) {
            const Pair pair = lanes->queue.takeFirst();
            QCoro::Task<std::optional<SessionRestartAvailability>> checking =
                self->restartAvailability(pair.first, pair.second);
            co_await std::move(checking);
        }
        if (--lanes->running == 0) lanes->allDone.wake();
    };
    const int width = std::min<int>(2, int(kept.size()));
    lanes->running = width;
    for (int i = 0; i < width; ++i)
        OwnedTask::start(this, QStringLiteral("restart availability prefetch"),
                         [lane](CancellationToken) { return lane(); });
    co_await lanes->allDone.wait();
}

// ---- Restart -------------------------------------------------------------------------------

void LiveContinuityStore::setRestartProgress(std::optional<QString> label)
{
    if (m_parts.center) m_parts.center->setLabel(label);
    if (m_restartProgress == label) return;
    m_restartProgress = std::move(label);
    Q_EMIT changed();
}

void LiveContinuityStore::setRestartPercent(std::optional<int> percent)
{
    if (m_parts.center) m_parts.center->setPercent(percent);
    if (m_restartPercent == percent) return;
    m_restartPercent = percent;
    Q_EMIT changed();
}

void LiveContinuityStore::setRestartingKey(std::optional<QString> key)
{
    if (m_parts.center) m_parts.center->setKey(key);
    if (m_restartingKey == key) return;
    m_restartingKey = std::move(key);
    Q_EMIT changed();
}

void LiveContinuityStore::setCenterResult(std::optional<QString> key, std::optional<SessionRestartStatus> result)
{
    if (!m_parts.center) return;
    m_parts.center->setResultKey(std::move(key));
    m_parts.center->setResult(std::move(result));
}

void LiveContinuityStore::applyProgress(const SessionRestartAvailability& answer)
{
    const std::optional<QString> step = SessionRestartPresentation::stepLabel(answer.phase);
    const bool restarting = answer.progress == QStringLiteral("restarting");
    if (step && restarting) {
        setRestartProgress(step);
        setRestartPercent(SessionRestartPresentation::clampedPercent(answer.percent));
        return;
    }
    if (answer.progress == QStringLiteral("updating")) setRestartProgress(QStringLiteral("Updating…"));
    else if (restarting) setRestartProgress(QStringLiteral("Restarting…"));
    else if (answer.progress == QStringLiteral("back_online")) setRestartProgress(ContinuityStore::backOnlineLabel());
}

QCoro::Task<void> LiveContinuityStore::followProgress(QString machine, QString cli, QString id, CancellationToken token)
{
    QPointer<LiveContinuityStore> self(this);
    while (self && !token.isCancelled()) {
        try {
            QCoro::Task<SessionRestartAvailability> asking =
                client().get<SessionRestartAvailability>(Endpoint::sessionRestartProgress(machine, cli, id), token);
            const SessionRestartAvailability answer = co_await std::move(asking);
            if (!self || token.isCancelled()) co_return;
            applyProgress(answer);
        } catch (...) {
            Log::failure(QStringLiteral("session restart progress failed for %1/%2/%3: %4")
                             .arg(machine, cli, id, ErrorUserText::of(std::current_exception())));
        }
        if (!self || token.isCancelled()) co_return;
        QCoro::Task<void> sleeping = m_parts.clock->sleepFor(restartPollMs, token);
        co_await std::move(sleeping);
    }
}

namespace {

/// The answer of the restart request.
struct ContinuityRestartResponse {
    bool ok = false;
    std::optional<QString> code;
    std::optional<QString> error;
    std::optional<bool> resumed;
    std::optional<QString> oldVersion;
    std::optional<QString> newVersion;
    std::optional<QString> state;
    std::optional<QString> reason;
    std::optional<bool> accepted;

    static ContinuityRestartResponse fromJson(const QJsonValue& value, const QString& path)
    {
        const json::ObjectReader r(value, path);
        ContinuityRestartResponse a;
        a.ok = r.required<bool>(u"ok");
        a.code = r.optional<QString>(u"code");
        a.error = r.optional<QString>(u"error");
        a.resumed = r.optional<bool>(u"resumed");
        a.oldVersion = r.optional<QString>(u"oldVersion");
        a.newVersion = r.optional<QString>(u"newVersion");
        a.state = r.optional<QString>(u"state");
        a.reason = r.optional<QString>(u"reason");
        a.accepted = r.optional<bool>(u"accepted");
        return a;
    }
};

} // namespace

QCoro::Task<SessionRestartOutcome> LiveContinuityStore::restartSession(QString machine, QString cli, QString id,
                                                                       bool update, bool force)
{
    QPointer<LiveContinuityStore> self(this);
    const QString key = RestartProgressCenter::key(machine, cli, id);
    setRestartProgress(SessionRestartPresentation::progress(update));
    setCenterResult(std::nullopt, std::nullopt);
    setNotice(std::nullopt);
    setBusy(std::nullopt);
    setRestartPercent(std::nullopt);
    setRestartingKey(key);

    CancellationToken progressToken;
    OwnedTask::start(
        this, QStringLiteral("session restart progress"),
        [self, machine, cli, id](CancellationToken token) -> QCoro::Task<void> {
            if (!self || token.isCancelled()) co_return;
            co_await self->followProgress(machine, cli, id, token);
        },
        progressToken);

    enum class Ending { busy, stillStarting, resumed, backOnline, serverFailure, timeOut, failure };
    Ending ending = Ending::failure;
    std::optional<ContinuityRestartResponse> response;
    std::optional<SessionRestartStatus> serverStatus;
    std::exception_ptr failure;
    try {
        const QByteArray body = json::ObjectWriter()
                                    .set(QStringLiteral("machine"), machine)
                                    .set(QStringLiteral("cli"), cli)
                                    .set(QStringLiteral("id"), id)
                                    .set(QStringLiteral("update"), update)
                                    .set(QStringLiteral("force"), force)
                                    .toOrderedBytes();
        const APIClient c = client();
        QCoro::Task<ContinuityPostAnswer> sending =
            continuitySend(c, postSession(c), Endpoint::sessionRestart(), body);
        const ContinuityPostAnswer answer = co_await std::move(sending);
        if (!self) co_return SessionRestartOutcome{SessionRestartOutcome::Failed{APIError::cancelled().errorDescription()}};
        response = continuityDecode<ContinuityRestartResponse>(answer.body);
        const bool success = answer.status >= 200 && answer.status <= 299;
        if (!response) throw continuityClassified(answer);
        if (answer.status == 409 && !force &&
            (response->code == QStringLiteral("session_busy") ||
             response->code == QStringLiteral("restart_refused_active_work"))) {
            ending = Ending::busy;
        } else if (success && response->ok && response->accepted.value_or(false)) {
            const QDateTime deadline = now().addSecs(restartDeadlineSeconds);
            ending = Ending::timeOut;
            while (now() < deadline) {
                QCoro::Task<SessionRestartAvailability> asking =
                    client().get<SessionRestartAvailability>(Endpoint::sessionRestartProgress(machine, cli, id));
                const SessionRestartAvailability progress = co_await std::move(asking);
                if (!self) co_return SessionRestartOutcome{SessionRestartOutcome::Failed{APIError::cancelled().errorDescription()}};
                applyProgress(progress);
                if (progress.restart && progress.restart->state == QStringLiteral("failed")) {
                    serverStatus = progress.restart;
                    ending = Ending::serverFailure;
                    break;
                }
                if (progress.progress == QStringLiteral("back_online")) {
                    ending = Ending::backOnline;
                    break;
                }
                if (progress.restart && progress.restart->state == QStringLiteral("still_starting")) {
                    setCenterResult(key, progress.restart);
                    setRestartProgress(SessionRestartPresentation::rowMessage(progress.restart, id));
                }
                QCoro::Task<void> sleeping = m_parts.clock->sleepFor(restartPollMs);
                co_await std::move(sleeping);
                if (!self) co_return SessionRestartOutcome{SessionRestartOutcome::Failed{APIError::cancelled().errorDescription()}};
            }
        } else if (success && response->ok && response->state == QStringLiteral("still_starting")) {
            ending = Ending::stillStarting;
        } else if (success && response->ok && response->resumed.value_or(false)) {
            ending = Ending::resumed;
        } else {
            throw APIError::httpStatus(answer.status == 0 ? 500 : answer.status,
                                       response->reason.value_or(response->error.value_or(QString())));
        }
    } catch (...) {
        failure = std::current_exception();
        ending = Ending::failure;
    }
    if (!self) co_return SessionRestartOutcome{SessionRestartOutcome::Failed{APIError::cancelled().errorDescription()}};
    progressToken.cancel();

    SessionRestartOutcome outcome{SessionRestartOutcome::Failed{QString()}};
    bool reread = false;
    switch (ending) {
    case Ending::busy:
        setRestartProgress(std::nullopt);
        setBusy(SessionRestartBusy{machine, cli, id, update});
        outcome = SessionRestartOutcome{SessionRestartOutcome::Busy{}};
        break;
    case Ending::stillStarting: {
        const SessionRestartStatus status{QStringLiteral("still_starting"), continuityIsoNow(now()), response->reason};
        setRestartProgress(std::nullopt);
        setNotice(SessionRestartPresentation::rowMessage(status, id));
        setCenterResult(key, status);
        outcome = SessionRestartOutcome{SessionRestartOutcome::StillStarting{}};
        reread = true;
        break;
    }
    case Ending::resumed:
    case Ending::backOnline:
        setRestartProgress(std::nullopt);
        setNotice(QStringLiteral("Back online."));
        setCenterResult(std::nullopt, std::nullopt);
        outcome = ending == Ending::resumed
            ? SessionRestartOutcome{SessionRestartOutcome::Resumed{response->oldVersion, response->newVersion}}
            : SessionRestartOutcome{SessionRestartOutcome::Resumed{}};
        reread = true;
        break;
    case Ending::serverFailure: {
        const QString text = SessionRestartPresentation::rowMessage(serverStatus, id)
                                 .value_or(QStringLiteral("Restart failed. Resume the session."));
        setNotice(text);
        setCenterResult(key, serverStatus);
        outcome = SessionRestartOutcome{SessionRestartOutcome::Failed{text}};
        break;
    }
    case Ending::timeOut: {
        const QString reason = QStringLiteral("The session is still starting. Resume the session to try again.");
        const QString text = QStringLiteral("Restart failed. ") + reason;
        setNotice(text);
        setCenterResult(key, SessionRestartStatus{QStringLiteral("failed"), continuityIsoNow(now()), reason});
        outcome = SessionRestartOutcome{SessionRestartOutcome::Failed{text}};
        break;
    }
    case Ending::failure: {
        const QString text = ErrorUserText::of(failure);
        Log::failure(QStringLiteral("session restart failed for %1/%2/%3: %4").arg(machine, cli, id, text));
        setRestartProgress(std::nullopt);
        setNotice(QStringLiteral("Restart session failed: ") + text);
        setCenterResult(key, SessionRestartStatus{QStringLiteral("failed"), continuityIsoNow(now()), text});
        outcome = SessionRestartOutcome{SessionRestartOutcome::Failed{text}};
        break;
    }
    }
    setRestartPercent(std::nullopt);
    setRestartingKey(std::nullopt);
    if (reread) {
        QCoro::Task<void> refreshing = refresh();
        co_await std::move(refreshing);
    }
    co_return outcome;
}

// ---- History ---------------------------------------------------------------------------------

} // namespace tolvane

TOLVANE_JSON_DECODER_HOOK(tolvane::ContinuityRestartResponse, liveContinuityStoreRestartResponse)
