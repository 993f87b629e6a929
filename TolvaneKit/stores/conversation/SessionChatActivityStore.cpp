/*
 * Polls for a session's activity and publishes the reading, its arrival time and the start of the
 * current work through change signals. The client overload of run() builds a loader and a reporter
 * and passes them to the second overload, which holds the loop. A generation id decides which loop
 * may write: clear() replaces it, and each run begins with clear(), so an older loop finds itself
 * outdated after its pending await and leaves without touching the reading.
 */
#include "TolvaneKit/stores/conversation/SessionChatActivityStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/chat/SessionChatAPI.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QTimeZone>

namespace tolvane {

namespace {

QDateTime activityDistantPast()
{
    // Stands for "nothing received yet". A quarter of the minimum leaves room to subtract it from
    // a present time in milliseconds without overflowing qint64.
    return QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 4, Qt::UTC);
}

} // namespace

SessionChatActivityStore::SessionChatActivityStore(Clock* clock, QObject* parent)
    : QObject(parent), m_clock(clock ? clock : Clock::system()), m_receivedAt(activityDistantPast())
{
}

void SessionChatActivityStore::setActivity(const SessionChatActivity& activity)
{
    if (m_activity == activity) return;
    m_activity = activity;
    Q_EMIT activityChanged();
}

void SessionChatActivityStore::setReceivedAt(const QDateTime& at)
{
    if (m_receivedAt == at) return;
    m_receivedAt = at;
    Q_EMIT receivedAtChanged();
}

void SessionChatActivityStore::setWorkingSince(const std::optional<QDateTime>& since)
{
    if (m_workingSince == since) return;
    m_workingSince = since;
    Q_EMIT workingSinceChanged();
}

void SessionChatActivityStore::clear()
{
    // Replaced before the setters emit, so a directly connected slot already finds the old loop
    // outdated.
    m_generation = QUuid::createUuid();
    setActivity(SessionChatActivity::paused());
    setReceivedAt(activityDistantPast());
    setWorkingSince(std::nullopt);
}

SessionChatActivity SessionChatActivityStore::failure(const std::exception& error)
{
    const APIError mapped = APIError::from(error);
    const QString label = mapped.kind() == APIError::Case::transport
                              ? QStringLiteral("Activity refresh unavailable")
                              : QStringLiteral("Activity unavailable \u00B7 ") + mapped.errorDescription();
    return SessionChatActivity::placeholder(label, SessionChatActivity::State::error);
}

SessionChatActivity SessionChatActivityStore::failure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return failure(e);
    } catch (...) {
        return failure(std::runtime_error("unknown error"));
    }
}

QByteArray SessionChatActivityStore::reportBody(const SessionConversationTarget& target, const QString& message)
{
    // For machine m1, cli codex, id s1 and message "timeout", the detail is "m1|codex|s1:
    // timeout".
    const QJsonObject body{
        {QStringLiteral("kind"), QStringLiteral("chat_activity_error")},
        {QStringLiteral("build"), AppLogBuild::current()},
        {QStringLiteral("detail"),
         target.machine + QLatin1Char('|') + target.cli + QLatin1Char('|') + target.id + QStringLiteral(": ") + message},
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QCoro::Task<void> SessionChatActivityStore::run(APIClient client, SessionConversationTarget target,
                                                CancellationToken token)
{
    // Captures are copies because the loader is called again each round, and its coroutine reads
    // them from the closure, which the loop's frame keeps alive.
    Loader load = [client, target, token]() -> QCoro::Task<SessionChatActivity> {
        SessionChatActivity reading = co_await SessionChatAPI::activity(client, target, token);
        co_return reading;
    };
    Reporter report = [client, target](QString message) -> QCoro::Task<void> {
        try {
            co_await client.postData(Endpoint::appLog(), reportBody(target, message));
        } catch (...) {
            // A failed report ends here; if it escaped, it would pass through reportOnce and end
            // the polling loop.
            Log::failure(QStringLiteral("activity error report failed: ")
                         + APIError::from(std::current_exception()).errorDescription());
        }
    };
    co_await run(std::move(target), std::move(report), std::move(load), std::move(token));
}

QCoro::Task<void> SessionChatActivityStore::run(SessionConversationTarget target, Reporter reportFailure, Loader load,
                                                CancellationToken token)
{
    (void)target;
    QPointer<SessionChatActivityStore> self(this);
    clear();
    // Must be read after clear(), which has just replaced it; an earlier copy would end the loop
    // before its first read.
    const QUuid gen = m_generation;
    Clock* clock = m_clock;
    std::optional<QString> lastReported;
    // Tests self first, since the store may be destroyed while the loop is suspended.
    const auto current = [&] { return self && !token.isCancelled() && self->m_generation == gen; };
    const auto reportOnce = [&](const QString& message) -> QCoro::Task<void> {
        // Only the last text is remembered: failures A, A, B, A give three reports, A, B, A.
        if (lastReported == message) co_return;
        Log::failure(QStringLiteral("session activity unavailable: ") + message);
        lastReported = message;
        if (reportFailure) co_await reportFailure(message);
    };
    while (current()) {
        std::optional<SessionChatActivity> reading;
        // The exception is kept for later because C++ forbids co_await inside a handler, and
        // reporting it has to await.
        std::exception_ptr failed;
        try {
            SessionChatActivity answer = co_await load();
            reading = std::move(answer);
        } catch (...) {
            failed = std::current_exception();
        }
        // Drops an answer that arrives after cancellation, clear() or a newer run, so an error
        // caused by cancelling is neither shown nor reported.
        if (!current()) break;
        if (reading) {
            self->setActivity(*reading);
            const QDateTime now = clock->now();
            self->setReceivedAt(now);
            switch (reading->state) {
            case SessionChatActivity::State::working:
                // Keeps the first time: working at 10:00:00 and again at 10:00:02 leaves 10:00:00.
                if (!self->m_workingSince) self->setWorkingSince(now);
                break;
            case SessionChatActivity::State::idle:
            case SessionChatActivity::State::waiting:
            case SessionChatActivity::State::waiting_on_helpers:
            case SessionChatActivity::State::disconnected:
                self->setWorkingSince(std::nullopt);
                break;
            case SessionChatActivity::State::unknown:
            case SessionChatActivity::State::error:
                // The start time stays, so one bad reading between two working ones does not
                // restart it.
                break;
            }
            if (reading->state == SessionChatActivity::State::disconnected
                || reading->state == SessionChatActivity::State::error) {
                const QString message = reading->label;
                co_await reportOnce(message);
            } else {
                // A good reading forgets the last text, so the same failure is reported again if
                // it returns.
                lastReported.reset();
            }
        } else {
            self->setActivity(failure(failed));
            self->setReceivedAt(clock->now());
            // The report carries the error's own text, even where the view shows only the general
            // transport label.
            const QString message = APIError::from(failed).errorDescription();
            co_await reportOnce(message);
        }
        if (!current()) break;
        try {
            // A read that takes 3 s is followed by a 2 s pause, so the next starts at 5 s.
            // Cancelling the token can break the sleep; a new generation is noticed when it ends.
            co_await clock->sleepFor(pollIntervalMs, token);
        } catch (const CancelledError&) {
            break;
        }
    }
    // Clears only while this run still owns the generation; otherwise it would wipe a newer run's
    // reading and end that run.
    if (self && self->m_generation == gen) self->clear();
}

} // namespace tolvane
