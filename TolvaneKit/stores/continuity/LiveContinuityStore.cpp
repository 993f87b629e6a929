#include "TolvaneKit/stores/continuity/LiveContinuityStore.h"
#include "TolvaneKit/stores/continuity/LiveContinuityStoreParts.h"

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
#include <utility>

namespace tolvane {

namespace continuityparts {

APIError continuityClassified(const ContinuityPostAnswer& a)
{
    return ServerFailure::classify(a.status, a.body, a.finalPath).apiError();
}

QByteArray continuityIdentity(const ContinuitySessionState& row)
{
    return json::ObjectWriter()
        .set(QStringLiteral("machine"), row.machine)
        .set(QStringLiteral("cli"), row.cli)
        .set(QStringLiteral("id"), row.id)
        .toOrderedBytes();
}

QString continuityIsoNow(const QDateTime& now)
{
    return now.toUTC().toString(Qt::ISODate);
}

/// Sends a built POST on `session`; any failure to send is the server restarting.
QCoro::Task<ContinuityPostAnswer> continuitySend(APIClient client, URLSession* session, Endpoint route, QByteArray body)
{
    QCoro::Task<URLRequest> building = client.authorizedRequest(route, QStringLiteral("GET"));
    URLRequest request = co_await std::move(building);
    request.method = "POST";
    if (const QString origin = ServerOrigin::originText(request.url); !origin.isEmpty())
        request.setHeader("Origin", origin.toUtf8());
    request.setHeader("Content-Type", "application/json");
    request.body = std::move(body);
    std::optional<URLSessionResponse> response;
    try {
        QCoro::Task<URLSessionResponse> sending = client.data(std::move(request), session);
        response = co_await std::move(sending);
    } catch (...) {
    }
    if (!response) throw APIError::serverRestarting();
    ContinuityPostAnswer answer;
    answer.status = response->head.statusCode;
    answer.body = std::move(response->data);
    if (!response->head.url.isEmpty()) answer.finalPath = response->head.url.path();
    const bool onLogin = answer.status != 0 && answer.finalPath == QStringLiteral("/login");
    const bool html = response->head.value("Content-Type").contains("text/html");
    answer.classifyFirst = onLogin || html;
    co_return answer;
}

} // namespace continuityparts

using continuityparts::ContinuityPostAnswer;
using continuityparts::continuityClassified;
using continuityparts::continuityDecode;
using continuityparts::continuityIdentity;
using continuityparts::continuityIsoNow;
using continuityparts::continuitySend;

LiveContinuityStore::LiveContinuityStore(Parts parts, QObject* parent)
    : ContinuityStore(parent), m_parts(std::move(parts))
{
    if (!m_parts.clock) m_parts.clock = Clock::system();
}

LiveContinuityStore::~LiveContinuityStore()
{
    // Checks waiting for a slot end as cancelled now, while the store is whole,
    // so no waiting coroutine is left behind.
    m_closing = true;
    const QList<std::shared_ptr<Waker>> waiters = std::exchange(m_checkWaiters, {});
    for (const std::shared_ptr<Waker>& waiter : waiters) waiter->wake();
    m_inFlight.clear();
}

URLSession* LiveContinuityStore::postSession(const APIClient& client) const
{
    if (m_parts.postSession) return m_parts.postSession;
    return client.session() ? client.session() : APIClient::defaultMutationSession();
}

QDateTime LiveContinuityStore::now() const
{
    return m_parts.clock->now();
}

qint64 LiveContinuityStore::uptimeMs() const
{
    return m_parts.clock->uptimeMs();
}

void LiveContinuityStore::setNotice(std::optional<QString> notice)
{
    if (m_notice == notice) return;
    m_notice = std::move(notice);
    Q_EMIT changed();
}

// ---- Status -------------------------------------------------------------------------

void LiveContinuityStore::applyStatus(ContinuityStatus status, const QDateTime& startedAt)
{
    bool announce = false;
    m_gate.ok();
    if (m_error) {
        m_error.reset();
        announce = true;
    }
    if (!m_statusReadAt || startedAt >= *m_statusReadAt) {
        m_statusReadAt = startedAt;
        if (!m_status || *m_status != status) {
            m_index = ContinuityStatusIndex::build(status);
            // A new status object: rows held from the old one keep theirs.
            m_status = std::make_shared<const ContinuityStatus>(std::move(status));
            announce = true;
        }
    }
    if (announce) Q_EMIT changed();
}

QCoro::Task<void> LiveContinuityStore::refresh()
{
    QPointer<LiveContinuityStore> self(this);
    const QDateTime startedAt = now();
    std::optional<ContinuityStatus> answer;
    std::exception_ptr failure;
    try {
        QCoro::Task<ContinuityStatus> reading = client().get<ContinuityStatus>(Endpoint::continuityStatus());
        answer = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (answer) {
        applyStatus(std::move(*answer), startedAt);
        co_return;
    }
    if (APIError::from(failure).kind() == APIError::Case::cancelled) co_return;
    const QString text = ErrorUserText::of(failure);
    if (m_error != text) Log::failure(QStringLiteral("continuity status failed: %1").arg(text));
    if (!m_gate.fail()) co_return;
    if (m_error == text) co_return;
    m_error = text;
    Q_EMIT changed();
}

const ContinuitySessionState* LiveContinuityStore::find(const QString& machine, const QString& cli,
                                                        const QString& id) const
{
    if (!m_status) return nullptr;
    const QString key = machine % QLatin1Char('|') % cli % QLatin1Char('|') % id;
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd()) return nullptr;
    return &m_status->sessions.at(*it);
}

ContinuityRow LiveContinuityStore::state(const QString& machine, const QString& cli, const QString& id) const
{
    if (!m_status) return {};
    const auto it = m_index.constFind(machine % QLatin1Char('|') % cli % QLatin1Char('|') % id);
    if (it == m_index.constEnd()) return {};
    return ContinuityRow(m_status, *it);
}

// ---- Posting ------------------------------------------------------------------------

QCoro::Task<void> LiveContinuityStore::post(Endpoint route, QByteArray body)
{
    const APIClient c = client();
    QCoro::Task<ContinuityPostAnswer> sending = continuitySend(c, postSession(c), std::move(route), std::move(body));
    const ContinuityPostAnswer answer = co_await std::move(sending);
    if (answer.classifyFirst) throw continuityClassified(answer);
    const std::optional<OkResponse> envelope = continuityDecode<OkResponse>(answer.body);
    const bool success = answer.status >= 200 && answer.status <= 299;
    if (success && (!envelope || !envelope->ok || *envelope->ok)) co_return;
    if (envelope && envelope->error) throw APIError::transport(*envelope->error);
    throw continuityClassified(answer);
}

QCoro::Task<ContinuityRestartAnswer> LiveContinuityStore::postAnswer(Endpoint route, QByteArray body)
{
    const APIClient c = client();
    QCoro::Task<ContinuityPostAnswer> sending = continuitySend(c, postSession(c), std::move(route), std::move(body));
    const ContinuityPostAnswer answer = co_await std::move(sending);
    if (answer.classifyFirst) throw continuityClassified(answer);
    const std::optional<ContinuityRestartAnswer> decoded = continuityDecode<ContinuityRestartAnswer>(answer.body);
    const bool success = answer.status >= 200 && answer.status <= 299;
    const QString unconfirmed = QStringLiteral("The server did not confirm this restart.");
    if (success && !decoded) throw APIError::transport(unconfirmed);
    if (success && decoded->ok && decoded->state) co_return *decoded;
    if (decoded && decoded->error) throw APIError::transport(*decoded->error);
    if (success) throw APIError::transport(unconfirmed);
    throw continuityClassified(answer);
}

QCoro::Task<void> LiveContinuityStore::runAction(QString label, std::function<QCoro::Task<void>()> requests)
{
    QPointer<LiveContinuityStore> self(this);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> sending = requests();
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        const QString text = ErrorUserText::of(failure);
        Log::failure(QStringLiteral("continuity %1 failed: %2").arg(label, text));
        setNotice(label + QStringLiteral(" failed: ") + text);
    } else if (m_notice) {
        setNotice(std::nullopt);
    }
    QCoro::Task<void> refreshing = refresh();
    co_await std::move(refreshing);
}

QCoro::Task<void> LiveContinuityStore::dismiss(ContinuitySessionState row)
{
    QPointer<LiveContinuityStore> self(this);
    const QByteArray body = continuityIdentity(row);
    auto requests = [self, body]() -> QCoro::Task<void> {
        if (!self) throw APIError::cancelled();
        co_await self->post(Endpoint::continuityDismiss(), body);
    };
    co_await runAction(QStringLiteral("Dismiss"), requests);
}

QCoro::Task<void> LiveContinuityStore::retry(ContinuitySessionState row)
{
    QPointer<LiveContinuityStore> self(this);
    const QByteArray body = json::ObjectWriter()
                                .set(QStringLiteral("machine"), row.machine)
                                .set(QStringLiteral("retryFailed"), true)
                                .toOrderedBytes();
    auto requests = [self, body]() -> QCoro::Task<void> {
        if (!self) throw APIError::cancelled();
        co_await self->post(Endpoint::continuityRestore(), body);
    };
    co_await runAction(QStringLiteral("Retry"), requests);
}

QCoro::Task<void> LiveContinuityStore::startFresh(ContinuitySessionState row)
{
    QPointer<LiveContinuityStore> self(this);
    json::ObjectWriter fresh;
    fresh.set(QStringLiteral("machine"), row.machine)
        .set(QStringLiteral("action"), QStringLiteral("new"))
        .set(QStringLiteral("cli"), row.cli)
        .setOptional(QStringLiteral("dir"), row.cwd);
    const QByteArray startBody = fresh.toOrderedBytes();
    const QByteArray dismissBody = continuityIdentity(row);
    auto requests = [self, startBody, dismissBody]() -> QCoro::Task<void> {
        if (!self) throw APIError::cancelled();
        co_await self->post(Endpoint::homeTrigger(), startBody);
        if (!self) throw APIError::cancelled();
        co_await self->post(Endpoint::continuityDismiss(), dismissBody);
    };
    co_await runAction(QStringLiteral("Start fresh"), requests);
}

QCoro::Task<void> LiveContinuityStore::cancelQueuedRestart(ContinuitySessionState row)
{
    queueTap(row.key(), std::nullopt);
    QPointer<LiveContinuityStore> self(this);
    const QByteArray body = continuityIdentity(row);
    auto requests = [self, body]() -> QCoro::Task<void> {
        if (!self) throw APIError::cancelled();
        co_await self->post(Endpoint::continuityCancelRestart(), body);
    };
    co_await runAction(QStringLiteral("Cancel restart"), requests);
}

QCoro::Task<void> LiveContinuityStore::setAuto(ContinuitySessionState row, bool on)
{
    QPointer<LiveContinuityStore> self(this);
    const QByteArray body = json::ObjectWriter()
                                .set(QStringLiteral("machine"), row.machine)
                                .set(QStringLiteral("cli"), row.cli)
                                .set(QStringLiteral("id"), row.id)
                                .set(QStringLiteral("auto"), on)
                                .toOrderedBytes();
    auto requests = [self, body]() -> QCoro::Task<void> {
        if (!self) throw APIError::cancelled();
        co_await self->post(Endpoint::continuityAuto(), body);
    };
    co_await runAction(QStringLiteral("Update automatically"), requests);
}

// ---- Tap answers ----------------------------------------------------------------------

void LiveContinuityStore::queueTap(const QString& key, std::optional<ContinuityTapAnswer> answer)
{
    if (answer) m_tapAnswers.insert(key, std::move(*answer));
    else m_tapAnswers.remove(key);
    Q_EMIT changed();
}

QCoro::Task<void> LiveContinuityStore::restartNow(ContinuitySessionState row)
{
    const QString key = row.key();
    queueTap(key, ContinuityTapAnswer::inflight(now()));
    co_await runTap(QStringLiteral("Restart now"), Endpoint::continuityRestartNow(), continuityIdentity(row), key,
                    row.title);
}

QCoro::Task<void> LiveContinuityStore::runTap(QString label, Endpoint route, QByteArray body, QString tapKey,
                                              std::optional<QString> title)
{
    QPointer<LiveContinuityStore> self(this);
    std::optional<ContinuityRestartAnswer> answer;
    std::exception_ptr failure;
    try {
        QCoro::Task<ContinuityRestartAnswer> posting = postAnswer(std::move(route), std::move(body));
        answer = co_await std::move(posting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (answer) {
        queueTap(tapKey, ContinuityTapAnswer{ContinuityRowPresentation::restartSentence(answer, title), now(),
                                             answer->state.value_or(QString()), answer->waitReason});
        if (m_notice) setNotice(std::nullopt);
        Log::failure(QStringLiteral("continuity tap: [%1] answered %2 / %3")
                         .arg(label, answer->state.value_or(QStringLiteral("?")),
                              answer->waitReason.value_or(QStringLiteral("-"))));
    } else {
        queueTap(tapKey, std::nullopt);
        const QString text = ErrorUserText::of(failure);
        Log::failure(QStringLiteral("continuity %1 failed: %2").arg(label, text));
        setNotice(label + QStringLiteral(" failed: ") + text);
    }
    QCoro::Task<void> refreshing = refresh();
    co_await std::move(refreshing);
}

std::optional<QString> LiveContinuityStore::tapAnswer(const QString& machine, const QString& cli, const QString& id)
{
    const QString key = RestartProgressCenter::key(machine, cli, id);
    const auto it = m_tapAnswers.constFind(key);
    if (it == m_tapAnswers.constEnd()) return std::nullopt;
    if (std::optional<QString> text = it->stillTrue(find(machine, cli, id), m_statusReadAt, now())) return text;
    queueTap(key, std::nullopt);
    return std::nullopt;
}

std::optional<QString> LiveContinuityStore::rowFeedback(const QString& machine, const QString& cli,
                                                        const QString& id) const
{
    const QString key = RestartProgressCenter::key(machine, cli, id);
    const ContinuitySessionState* row = find(machine, cli, id);
    const auto it = m_tapAnswers.constFind(key);
    if (it != m_tapAnswers.constEnd()) {
        const ContinuityRowFeedback feedback = ContinuityRowFeedback::make(*it, row, m_statusReadAt, now());
        if (feedback.line) return feedback.line;
        if (row) {
            // A contradicted answer goes; observers hear of it once the drawing that asked is over.
            m_tapAnswers.remove(key);
            QMetaObject::invokeMethod(
                const_cast<LiveContinuityStore*>(this), [self = const_cast<LiveContinuityStore*>(this)] { Q_EMIT self->changed(); },
                Qt::QueuedConnection);
        }
        return std::nullopt;
    }
    if (!row) return std::nullopt;
    return ContinuityRowFeedback::make(std::nullopt, row, std::nullopt, now()).line;
}

// ---- Busy restart ------------------------------------------------------------------------

std::optional<SessionRestartBusy> LiveContinuityStore::busyRestart(const QString& machine, const QString& cli,
                                                                   const QString& id) const
{
    if (m_busy && m_busy->machine == machine && m_busy->cli == cli && m_busy->id == id) return m_busy;
    return std::nullopt;
}

void LiveContinuityStore::cancelBusyRestart()
{
    setBusy(std::nullopt);
}

void LiveContinuityStore::setBusy(std::optional<SessionRestartBusy> busy)
{
    if (m_busy == busy) return;
    m_busy = std::move(busy);
    Q_EMIT changed();
}

// ---- Availability ------------------------------------------------------------------------

QCoro::Task<QList<ContinuityHistoryEvent>> LiveContinuityStore::history(qint64 limit)
{
    QCoro::Task<ContinuityHistoryResponse> reading = client().get<ContinuityHistoryResponse>(Endpoint::continuityHistory(limit));
    const ContinuityHistoryResponse answer = co_await std::move(reading);
    co_return answer.events;
}

} // namespace tolvane
