/*
 * Drives the connection speed screen's three actions, each a coroutine that raises its own busy
 * flag through a guard, awaits network work, checks for cancellation and only then writes results
 * into the store. The two chosen session ids come from preferences at construction and are looked
 * up in the loaded session list when a test or an upload starts, so `loadSessions` has to succeed
 * before either can do anything. Plain resets of a field make no signal; they rely on a later
 * `changed` in the same action.
 */
#include "TolvaneKit/stores/diagnostics/ConnectionSpeedRunner.h"

#include "TolvaneKit/core/Preferences.h"
#include "TolvaneKit/diagnostics/ConnectionDiagnosticsErrors.h"
#include "TolvaneKit/diagnostics/ConnectionTraceRing.h"
#include "TolvaneKit/diagnostics/ConnectionTraceUploader.h"
#include "TolvaneKit/models/sessions/FleetSessionSearchResponse.h"
#include "TolvaneKit/networking/Endpoint.h"

#include <QtCore/QPointer>

namespace tolvane {

namespace {

/// Lowers one of the store's busy flags however the action ends, unless the
/// store is gone by then.
class SpeedRunnerBusy {
public:
    // `flag` is a pointer to member, so one guard type serves all three actions. The guard lives
    // in the coroutine's frame, which keeps the flag raised across the awaits.
    SpeedRunnerBusy(ConnectionSpeedRunner* store, bool ConnectionSpeedRunner::*flag, std::function<void()> changed)
        : m_store(store)
        , m_flag(flag)
        , m_changed(std::move(changed))
    {
        store->*m_flag = true;
        m_changed();
    }
    ~SpeedRunnerBusy()
    {
        // `m_changed` holds a raw store pointer, so it must not run once the QPointer has gone
        // null.
        if (!m_store) return;
        m_store->*m_flag = false;
        m_changed();
    }
    // A copy's destructor would lower the flag while the action still runs.
    SpeedRunnerBusy(const SpeedRunnerBusy&) = delete;
    SpeedRunnerBusy& operator=(const SpeedRunnerBusy&) = delete;

private:
    QPointer<ConnectionSpeedRunner> m_store;
    bool ConnectionSpeedRunner::*m_flag;
    std::function<void()> m_changed;
};

} // namespace

ConnectionSpeedRunner::ConnectionSpeedRunner(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    if (!m_services.preferences) m_ownPreferences = std::make_unique<Preferences>();
    m_preferences = m_services.preferences ? m_services.preferences : m_ownPreferences.get();
    m_targetID = m_preferences->string(QString::fromLatin1(targetKey));
    m_sendToID = m_preferences->string(QString::fromLatin1(sendToKey));
}

ConnectionSpeedRunner::~ConnectionSpeedRunner() = default;

// Empty for an id that is not in the current list, as with a restored choice before the first
// load; `runTest` and `send` then return at once.
std::optional<FleetSearchSession> ConnectionSpeedRunner::sessionWith(const std::optional<QString>& id) const
{
    if (!id) return std::nullopt;
    for (const FleetSearchSession& session : m_sessions)
        if (session.id() == *id) return session;
    return std::nullopt;
}

void ConnectionSpeedRunner::persist(const char* key, const std::optional<QString>& value)
{
    if (value) m_preferences->setValue(QString::fromLatin1(key), *value);
    else m_preferences->remove(QString::fromLatin1(key));
}

void ConnectionSpeedRunner::setTargetID(std::optional<QString> id)
{
    // Written before the comparison, so setting the same id again still stores it, without a
    // signal.
    persist(targetKey, id);
    if (m_targetID == id) return;
    m_targetID = std::move(id);
    Q_EMIT changed();
}

void ConnectionSpeedRunner::setSendToID(std::optional<QString> id)
{
    persist(sendToKey, id);
    if (m_sendToID == id) return;
    m_sendToID = std::move(id);
    Q_EMIT changed();
}

void ConnectionSpeedRunner::setError(std::optional<QString> error)
{
    if (m_error == error) return;
    m_error = std::move(error);
    Q_EMIT changed();
}

void ConnectionSpeedRunner::setSendNote(std::optional<QString> note)
{
    if (m_sendNote == note) return;
    m_sendNote = std::move(note);
    Q_EMIT changed();
}

void ConnectionSpeedRunner::refreshSummary()
{
    const ConnectionTraceSummary summary =
        ConnectionTraceSummary::build(m_services.ring ? m_services.ring->recent() : QList<ConnectionTrace>{});
    // An empty optional equals no summary, so the first call after a reset signals even for an
    // empty ring.
    if (m_summary == summary) return;
    m_summary = summary;
    Q_EMIT changed();
}

QCoro::Task<void> ConnectionSpeedRunner::loadSessions(CancellationToken token)
{
    if (m_isLoadingSessions) co_return;
    const SpeedRunnerBusy busy(this, &ConnectionSpeedRunner::m_isLoadingSessions, [this] { Q_EMIT changed(); });
    const APIClient client = m_services.makeClient();
    // Kept until after the cancellation check, so that an error raised by cancelling is not shown
    // as a load failure.
    std::exception_ptr failure;
    FleetSessionSearchResponse answer;
    try {
        auto reading = client.get<FleetSessionSearchResponse>(Endpoint::homeSessionSearch(), token);
        answer = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    token.throwIfCancelled();
    if (failure) {
        setError(QStringLiteral("Could not load sessions: ") + ConnectionDiagnosticsErrors::text(failure));
        co_return;
    }
    m_sessions = answer.sessions;
    // Only an unset choice is filled: a stored "m1|c1|7" that the new list lacks stays chosen, and
    // `targetSession` is then empty.
    if (!m_targetID && !m_sessions.isEmpty()) setTargetID(m_sessions.first().id());
    if (!m_sendToID && !m_sessions.isEmpty()) setSendToID(m_sessions.first().id());
    m_error.reset();
    Q_EMIT changed();
}

QCoro::Task<void> ConnectionSpeedRunner::runTest(CancellationToken token)
{
    if (m_isRunning) co_return;
    const std::optional<FleetSearchSession> session = targetSession();
    if (!session) co_return;
    // Reset directly: the guard below signals `changed` for both.
    m_error.reset();
    m_sendNote.reset();
    const SpeedRunnerBusy busy(this, &ConnectionSpeedRunner::m_isRunning, [this] { Q_EMIT changed(); });
    ConnectionSpeedTestRunner::Services services{m_services.makeClient()};
    services.ring = m_services.ring;
    services.network = m_services.network;
    services.clock = m_services.clock;
    services.appVersion = m_services.appVersion;
    services.telemetry = m_services.telemetry;
    const ConnectionSpeedTestRunner runner(std::move(services));
    auto running = runner.run(SessionConversationTarget{session->machine.rawValue, session->cli.rawValue, session->sessionID}, token);
    ConnectionSpeedTestRunner::RunResult result = co_await std::move(running);
    token.throwIfCancelled();
    m_lastRun = std::move(result);
    // Makes the comparison in `refreshSummary` fail, so `changed` fires for the new `m_lastRun`
    // even when the rebuilt summary equals the old one.
    m_summary.reset();
    refreshSummary();
}

QCoro::Task<void> ConnectionSpeedRunner::send(CancellationToken token)
{
    if (m_isSending) co_return;
    const std::optional<FleetSearchSession> session = sendToSession();
    if (!session) co_return;
    const SpeedRunnerBusy busy(this, &ConnectionSpeedRunner::m_isSending, [this] { Q_EMIT changed(); });
    const ConnectionTraceUploader uploader(m_services.makeClient());
    const ConnectionTraceBatch::DeliverTo deliverTo{session->machine.rawValue, session->cli.rawValue, session->sessionID};
    std::exception_ptr failure;
    ConnectionTraceUploadResponse answer;
    try {
        auto sending = uploader.send(m_services.ring, {}, deliverTo, token);
        answer = co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    token.throwIfCancelled();
    if (failure) {
        // If the error text repeats, `setError` stays silent and the guard's closing signal shows
        // that the note went.
        m_sendNote.reset();
        setError(QStringLiteral("Send failed: ") + ConnectionDiagnosticsErrors::text(failure));
        co_return;
    }
    m_error.reset();
    // The receiver was looked up before the upload, so the note names that session even if the
    // choice changed meanwhile.
    setSendNote(QStringLiteral("Sent ") + QString::number(answer.stored.value_or(0)) + QStringLiteral(" traces to ")
                + session->displayTitle() + QStringLiteral("."));
}

} // namespace tolvane
