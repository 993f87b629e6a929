/*
 * Keeps a local copy of the server's watch list current through two routes, a read in `refresh`
 * and a write in `change`, both of which end in `accept` or `report`. `setEnabled` and `remove`
 * only choose the request that `change` posts, and `poll` repeats `refresh`. `m_isUpdating` keeps
 * a read or a second write from starting during a write, while `m_revision` discards a read that a
 * write has overtaken.
 */
#include "TolvaneKit/stores/supervisor/SupervisorWatchStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ErrorUserText.h"
#include "TolvaneKit/stores/ErrorOutbox.h"

namespace tolvane {

SupervisorWatchStore::SupervisorWatchStore(APIClient client, ErrorOutbox* outbox, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_outbox(outbox)
    , m_clock(clock ? clock : Clock::system())
{
}

bool SupervisorWatchStore::isWatched(const SupervisorSession& session) const
{
    for (const SupervisorWatch& w : m_watches)
        if (w.enabled && w.session == session) return true;
    return false;
}

// Throws before touching any member when `ok` is false, so the old list stays and the caller's
// catch turns the refusal into a `report`.
void SupervisorWatchStore::accept(const SupervisorWatchesResponse& answer)
{
    if (!answer.ok) throw APIError::decoding(Endpoint::supervisorWatches().path(), QStringLiteral("ok is false"));
    m_watches = answer.watches;
    // Keeps the interval at 1 or more: 0 and -5 become 1, 30 stays 30.
    m_intervalSeconds = answer.intervalSeconds < 2 ? 1 : answer.intervalSeconds;
    m_error.reset();
    m_hasLoaded = true;
    Q_EMIT changed();
}

void SupervisorWatchStore::report(const QString& text)
{
    m_error = text;
    Q_EMIT changed();
    Log::line(QStringLiteral("[Tolvane Supervisor watch] ") + text);
    // The pointer and the text are copied so that the task does not reach through `this`.
    ErrorOutbox* outbox = m_outbox;
    if (!outbox) return;
    const QString detail = text;
    OwnedTask::start(this, QStringLiteral("supervisor watch error report"),
                     [outbox, detail](CancellationToken) -> QCoro::Task<void> {
                         auto sending = outbox->report(QStringLiteral("supervisor_watch_error"), AppLogBuild::current(), detail);
                         co_await std::move(sending);
                     });
}

QCoro::Task<void> SupervisorWatchStore::refresh(CancellationToken token)
{
    if (m_isUpdating || token.isCancelled()) co_return;
    const quint64 revision = m_revision;
    std::optional<SupervisorWatchesResponse> answer;
    std::exception_ptr failure;
    try {
        auto read = m_client.get<SupervisorWatchesResponse>(Endpoint::supervisorWatches(), token);
        answer = co_await std::move(read);
    } catch (...) {
        failure = std::current_exception();
    }
    // Judged before answer or failure is used: a read sent at revision 4 is dropped once a
    // `change` has raised it to 5, as its list may predate that write.
    if (token.isCancelled() || revision != m_revision) co_return;
    if (!failure) {
        try {
            accept(*answer);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    report(ErrorUserText::of(failure));
}

QCoro::Task<void> SupervisorWatchStore::change(std::optional<bool> enabled, SupervisorSession session, CancellationToken token)
{
    if (m_isUpdating) co_return;
    // Raised before the post, so that a read already out is outdated from here on, whatever the
    // post brings.
    ++m_revision;
    m_isUpdating = true;
    Q_EMIT changed();
    std::optional<SupervisorWatchesResponse> answer;
    std::exception_ptr failure;
    try {
        // Tests whether a value is present, not its truth: `false` still posts a watch request
        // that turns the watch off, and only `nullopt` posts a removal.
        const QByteArray body = enabled ? SupervisorWatchRequest{session, *enabled}.toJsonBytes()
                                        : SupervisorWatchRemoveRequest{session, true}.toJsonBytes();
        auto write = m_client.post<SupervisorWatchesResponse>(Endpoint::supervisorWatches(), body, token);
        answer = co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    token.throwIfCancelled();
    if (!failure) {
        try {
            accept(*answer);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) report(ErrorUserText::of(failure));
    m_isUpdating = false;
    Q_EMIT changed();
}

QCoro::Task<void> SupervisorWatchStore::setEnabled(bool enabled, SupervisorSession session, CancellationToken token)
{
    auto run = change(enabled, std::move(session), token);
    co_await std::move(run);
}

QCoro::Task<void> SupervisorWatchStore::remove(SupervisorSession session, CancellationToken token)
{
    auto run = change(std::nullopt, std::move(session), token);
    co_await std::move(run);
}

QCoro::Task<void> SupervisorWatchStore::poll(qint64 periodMs, CancellationToken token)
{
    Clock* clock = m_clock;
    while (!token.isCancelled()) {
        auto once = refresh(token);
        co_await std::move(once);
        if (token.isCancelled()) co_return;
        try {
            auto wait = clock->sleepFor(periodMs, token);
            co_await std::move(wait);
        } catch (const CancelledError&) {
            // A cancelled sleep ends the loop quietly instead of throwing to whoever awaits the
            // poll.
            co_return;
        }
    }
}

} // namespace tolvane
