#include "TolvaneMac/terminal/TmuxStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

namespace tolvane {

namespace {

QCoro::Task<TmuxListResult> tmuxStoreDefaultList()
{
    const QStringList keys = TmuxCommands::clis();
    auto task = TmuxCommands::fetchSessions(QSet<QString>(keys.begin(), keys.end()));
    co_return co_await std::move(task);
}

} // namespace

TmuxStore::TmuxStore(Clock* clock, ListSessions list, QObject* parent)
    : QObject(parent)
    , m_clock(clock ? clock : Clock::system())
    , m_list(list ? std::move(list) : ListSessions(&tmuxStoreDefaultList))
{
}

TmuxStore::~TmuxStore()
{
    if (m_timer) m_timer->cancel();
}

void TmuxStore::setSessions(QList<LocalSession> sessions)
{
    if (sessions == m_sessions) return;
    m_sessions = std::move(sessions);
    Q_EMIT sessionsChanged();
}

void TmuxStore::setOpenCodeSessions(QList<OpenCodeSession> sessions)
{
    if (sessions == m_openCodeSessions) return;
    m_openCodeSessions = std::move(sessions);
    Q_EMIT openCodeSessionsChanged();
}

void TmuxStore::invalidateTimer()
{
    if (!m_timer) return;
    m_timer->cancel();
    m_timer.reset();
    // A listing still under way belongs to the stopped poll: its answer is dropped.
    ++m_generation;
    Q_EMIT timerChanged(false);
}

void TmuxStore::start()
{
    if (m_timer) m_timer->cancel();
    const bool hadTimer = m_timer.has_value();
    m_timer = CancellationToken();
    refresh();
    Clock* clock = m_clock;
    QPointer<TmuxStore> self(this);
    OwnedTask::start(
        this, QStringLiteral("tmux poll"),
        [clock, self](CancellationToken token) -> QCoro::Task<void> {
            while (!token.isCancelled()) {
                co_await clock->sleepFor(pollIntervalMs, token);
                if (token.isCancelled() || !self) co_return;
                self->refresh();
            }
        },
        *m_timer);
    if (!hadTimer) Q_EMIT timerChanged(true);
}

void TmuxStore::refresh()
{
    ++m_refreshCount;
    const quint64 generation = ++m_generation;
    OwnedTask::start(this, QStringLiteral("tmux session list"),
                     [this, generation](CancellationToken token) { return reload(generation, token); });
}

QCoro::Task<void> TmuxStore::reload(quint64 generation, CancellationToken token)
{
    auto listing = m_list();
    const TmuxListResult result = co_await std::move(listing);
    token.throwIfCancelled();
    if (generation != m_generation) co_return;
    if (result.success) {
        setSessions(result.sessions);
        if (m_lastError) {
            m_lastError.reset();
            Q_EMIT lastErrorChanged();
        }
    } else if (m_lastError != result.error) {
        m_lastError = result.error;
        Q_EMIT lastErrorChanged();
    }
    if (!m_listOpenCode) co_return;
    auto openCode = m_listOpenCode();
    QList<OpenCodeSession> conversations = co_await std::move(openCode);
    token.throwIfCancelled();
    if (generation != m_generation) co_return;
    setOpenCodeSessions(std::move(conversations));
}

} // namespace tolvane
