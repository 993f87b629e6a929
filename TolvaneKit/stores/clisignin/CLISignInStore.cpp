/*
 * Carries out the sign-in requests for one CLI on one machine and turns their answers into state
 * that listeners reread after the changed signal. Reads go through refresh, which pollWhileRunning
 * repeats; start, submit, startAgain, cancel and forgetLongLived share act, which holds the busy
 * flag during the request and sorts its outcome. Both paths guard the store with a QPointer and
 * test it after the wait, so a store destroyed meanwhile is not touched. The state setters emit
 * only when a value differs. The trace at the end counts, under one mutex, on which thread stores
 * were destroyed.
 */
#include "TolvaneKit/stores/clisignin/CLISignInStore.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/models/CLIKind.h"
#include "TolvaneKit/models/cli/CLISignInRefusal.h"
#include "TolvaneKit/models/cli/CLISignInStartBody.h"
#include "TolvaneKit/models/cli/CLISignInSubmitBody.h"
#include "TolvaneKit/models/cli/CLISignInTargetBody.h"
#include "TolvaneKit/models/machines/MachineConnectionCopy.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/ServerFailure.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/stores/machines/MachineRegistrySnapshot.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <mutex>

namespace tolvane {

namespace {

// Stands in when the constructor gets no disconnected function. The registry row is looked up at
// each call, not once at construction, so a later refresh can decide differently.
std::optional<QString> flowRegistryDisconnected(const QString& machine)
{
    return MachineConnectionCopy::disconnectedMessage(machine, MachineRegistrySnapshot::row(MachineID(machine)));
}

// Without an application object there is no main thread to compare with, so the answer is true and
// such a release is not logged as off-main.
bool flowOnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

// The label is built from m_target, not from the parameter, which has been moved from by then;
// this relies on m_target being declared before m_cliLabel. An empty disconnected function is
// replaced here because calling an empty std::function throws.
CLISignInStore::CLISignInStore(APIClient client, CLISignInTarget target, ErrorOutbox& errors, Clock& clock,
                               DisconnectedText disconnected, QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_target(std::move(target))
    , m_errors(errors)
    , m_clock(clock)
    , m_disconnected(disconnected ? std::move(disconnected) : DisconnectedText(flowRegistryDisconnected))
    , m_cliLabel(CLIKind(m_target.cli).displayName())
{
}

CLISignInStore::~CLISignInStore()
{
    CLISignInTeardownTrace::record(QStringLiteral("CLISignInStore"), flowOnMainThread());
}

// Passing none withdraws the choice, and the next refresh whose answer names a default provider
// fills it in again.
void CLISignInStore::setProvider(std::optional<QString> provider)
{
    if (provider == m_provider) return;
    m_provider = std::move(provider);
    Q_EMIT changed();
}

// Both sources can be empty, for instance before the first answer; the start body then gets no
// provider.
std::optional<QString> CLISignInStore::chosenProvider() const
{
    if (m_provider) return m_provider;
    return m_status ? m_status->provider : std::nullopt;
}

// Compares the whole value, so a poll that brings an unchanged status causes no signal.
void CLISignInStore::setStatus(CLISignInStatus status)
{
    if (m_status == status) return;
    m_status = std::move(status);
    Q_EMIT changed();
}

void CLISignInStore::setBusy(bool busy)
{
    if (m_busy == busy) return;
    m_busy = busy;
    Q_EMIT changed();
}

// The flag is compared as well as the text: the same sentence can turn from a note into an error
// and still has to reach listeners.
void CLISignInStore::setMessage(std::optional<QString> message, bool error)
{
    if (m_message == message && m_messageIsError == error) return;
    m_message = std::move(message);
    m_messageIsError = error;
    Q_EMIT changed();
}

void CLISignInStore::say(const QString& text, bool error)
{
    setMessage(text, error);
}

// With machine "studio", CLI "codex" and no code this gives "studio codex: failed".
QString CLISignInStore::reportDetail(const CLISignInTarget& target, const std::optional<QString>& code)
{
    return target.machine + QLatin1Char(' ') + target.cli + QStringLiteral(": ") + code.value_or(QStringLiteral("failed"));
}

// The message is set before the outbox is called, and the outbox call is not awaited, so showing
// the failure does not wait for its delivery.
void CLISignInStore::report(const QString& text, const std::optional<QString>& code)
{
    // Only the machine, the CLI and a code: never the shown text or a pasted value.
    Log::failure(QStringLiteral("cli sign-in failed: ") + m_target.machine + QLatin1Char(' ') + m_target.cli + QLatin1Char(' ') +
                 code.value_or(QStringLiteral("failed")));
    setMessage(text, true);
    // Through the one throttled outbox: a failing server polled every 3 s is never flooded.
    m_errors.report(QStringLiteral("cli_sign_in_error"), AppLogBuild::current(), reportDetail(m_target, code));
}

// Does not take the busy flag and leaves the message alone on success. A failed read keeps the
// last status and only replaces the message.
QCoro::Task<void> CLISignInStore::refresh()
{
    // Replaces the status with a locally built one that carries the disconnected text, and returns
    // before any request or suspension.
    if (const std::optional<QString> text = m_disconnected(m_target.machine)) {
        CLISignInStatus status;
        status.ok = false;
        status.reason = QStringLiteral("machine_disconnected");
        status.machine = m_target.machine;
        status.cli = m_target.cli;
        status.state = QStringLiteral("disconnected");
        status.error = *text;
        setStatus(std::move(status));
        co_return;
    }
    QPointer<CLISignInStore> self(this);
    // Copies live in the coroutine frame, so the request does not depend on members of a store
    // that may be destroyed while it is pending.
    const APIClient client = m_client;
    const CLISignInTarget target = m_target;
    std::optional<CLISignInStatus> answer;
    std::optional<QString> failure;
    try {
        auto fetching = client.get<CLISignInStatus>(Endpoint::cliSignInStatus(target.machine, target.cli));
        answer = co_await std::move(fetching);
    } catch (const APIError& e) {
        // A cancelled request sets neither answer nor failure and so ends silently at the
        // empty-answer check below.
        if (e.kind() != APIError::Case::cancelled) failure = e.errorDescription();
    } catch (const CancelledError&) {
    } catch (const std::exception& e) {
        failure = APIError::from(e).errorDescription();
    }
    // Has to come before report and the setters, since all of them use members.
    if (!self) co_return;
    if (failure) {
        report(QStringLiteral("Could not check the sign-in: ") + *failure, std::nullopt);
        co_return;
    }
    if (!answer) co_return;
    // The server's label takes over from the name derived from the CLI kind. It needs its own
    // signal because setStatus stays silent when the status is otherwise unchanged.
    if (answer->label && *answer->label != m_cliLabel) {
        m_cliLabel = *answer->label;
        Q_EMIT changed();
    }
    // Adopted only while no provider is set, so a poll cannot undo a choice. This and the label
    // are read before setStatus, which moves the answer away.
    if (!m_provider && answer->defaultProvider) setProvider(answer->defaultProvider);
    setStatus(std::move(*answer));
}

// Sleeps first and asks afterwards, so the first request comes one interval after the call. With
// no status yet, or one that is not running, it returns at once; a refresh or start has to come
// first.
QCoro::Task<void> CLISignInStore::pollWhileRunning(CancellationToken token)
{
    QPointer<CLISignInStore> self(this);
    Clock* clock = &m_clock;
    while (self && !token.isCancelled() && self->m_status && self->m_status->isRunning()) {
        try {
            auto sleeping = clock->sleepFor(pollIntervalMs, token);
            co_await std::move(sleeping);
        } catch (...) {
            // Whatever the sleep throws ends the polling, not just a cancelled token.
            co_return;
        }
        if (!self || token.isCancelled()) co_return;
        // Goes back to the loop condition and then sleeps a full interval, so a long action does
        // not make this spin.
        if (self->m_busy) continue;
        // The token is not passed on: a request already sent when the token is cancelled still
        // applies its answer, and the loop ends afterwards.
        auto refreshing = self->refresh();
        co_await std::move(refreshing);
    }
}

// Returns true only when the operation delivered a status; a dropped, cancelled or failed one
// gives false. The operation is taken by value so that its closure stays in this frame during the
// wait; startAgain's lambda is itself a coroutine and reads its captures after suspending.
QCoro::Task<bool> CLISignInStore::act(QString failureText, Operation operation)
{
    // Test and set happen without a suspension in between, so on the main thread two callers
    // cannot both get through.
    if (m_busy) co_return false;
    setBusy(true);
    // Clears the text but passes the current flag, so an already empty message causes no signal.
    setMessage(std::nullopt, m_messageIsError);
    QPointer<CLISignInStore> self(this);
    const APIClient client = m_client;
    const CLISignInTarget target = m_target;
    std::optional<CLISignInStatus> answer;
    std::optional<APIError> apiFailure;
    std::optional<QString> otherFailure;
    bool cancelled = false;
    // The operation is also called inside the try, so an exception thrown while it builds the
    // request is handled like one from the wait.
    try {
        auto running = operation(client, target);
        answer = co_await std::move(running);
    } catch (const APIError& e) {
        if (e.kind() == APIError::Case::cancelled) cancelled = true;
        else apiFailure = e;
    } catch (const CancelledError&) {
        cancelled = true;
    } catch (const std::exception& e) {
        otherFailure = APIError::from(e).errorDescription();
    }
    if (!self) co_return false;
    if (answer) {
        // The status goes first, so a listener that sees the store idle already finds the new
        // status.
        setStatus(std::move(*answer));
        setBusy(false);
        co_return true;
    }
    const QString prefix = failureText + QStringLiteral(": ");
    // Only logged: the old message was cleared at the start, and a cancelled request puts no new
    // one in its place.
    if (cancelled) {
        Log::failure(QStringLiteral("cli sign-in request cancelled: ") + target.machine + QLatin1Char(' ') + target.cli);
    } else if (apiFailure && apiFailure->kind() == APIError::Case::httpStatus) {
        // A detail that parses as a refusal supplies the sentence; otherwise the general
        // classification of HTTP status and body does.
        const std::optional<CLISignInRefusal> refusal = CLISignInRefusal::from(apiFailure->detail());
        const ServerFailure classified = ServerFailure::classify(apiFailure->status(), apiFailure->detail().toUtf8(), std::nullopt);
        const QString reason = refusal ? refusal->error.value_or(QString()) : classified.message();
        // A refusal without a code falls back to the classified code; if that is missing too,
        // report writes "failed".
        const std::optional<QString> code = refusal && refusal->code ? refusal->code : classified.code();
        report(prefix + reason, code);
        // When the refusal asks for a new start, the held status is turned into its failed form
        // locally, without another request. With no status there is nothing to turn.
        if (refusal && refusal->startAgain && m_status) setStatus(m_status->failed(refusal->error));
    } else if (apiFailure) {
        report(prefix + apiFailure->errorDescription(), std::nullopt);
    } else {
        report(prefix + otherFailure.value_or(QStringLiteral("Unknown error.")), std::nullopt);
    }
    // Released last, so the message and any failed status are in place before another action can
    // begin.
    setBusy(false);
    co_return false;
}

// The body is made before act, so it holds the provider as chosen at the call. The lambda captures
// those bytes and not the store, and ignores the target because the body already has it.
QCoro::Task<void> CLISignInStore::start(bool longLived)
{
    const QByteArray body = CLISignInStartBody::make(m_target, chosenProvider(), longLived).toJsonBytes();
    auto acting = act(QStringLiteral("Could not start sign-in"), [body](APIClient client, CLISignInTarget) {
        return client.post<CLISignInStatus>(Endpoint::cliSignInStart(), body);
    });
    co_await std::move(acting);
}

// The kind of the current status decides how the text is packed. Without a body nothing is sent
// and the busy flag is not touched.
QCoro::Task<bool> CLISignInStore::submit(QString text)
{
    const std::optional<CLISignInStatus::Kind> kind = m_status ? m_status->kind : std::nullopt;
    const std::optional<CLISignInSubmitBody> body = CLISignInSubmitBody::make(m_target, kind, text);
    if (!body) {
        // For an API key flow the hint reads "Paste it first, then tap Save key."; any other kind,
        // or no status, names "Finish sign-in".
        const QString button = kind == CLISignInStatus::Kind::apiKey ? QStringLiteral("Save key") : QStringLiteral("Finish sign-in");
        setMessage(QStringLiteral("Paste it first, then tap ") + button + QLatin1Char('.'), true);
        co_return false;
    }
    const QByteArray bytes = body->toJsonBytes();
    auto acting = act(QStringLiteral("Could not finish sign-in"), [bytes](APIClient client, CLISignInTarget) {
        return client.post<CLISignInStatus>(Endpoint::cliSignInSubmit(), bytes);
    });
    const bool sent = co_await std::move(acting);
    co_return sent;
}

// Both requests run inside one act, so the busy flag covers the gap between them and polling skips
// it.
QCoro::Task<void> CLISignInStore::startAgain()
{
    const bool longLived = m_status && m_status->isLongLived;
    const QByteArray cancelBody = CLISignInTargetBody::make(m_target).toJsonBytes();
    const QByteArray startBody = CLISignInStartBody::make(m_target, chosenProvider(), longLived).toJsonBytes();
    auto acting = act(QStringLiteral("Could not start again"),
                      [cancelBody, startBody](APIClient client, CLISignInTarget) -> QCoro::Task<CLISignInStatus> {
                          auto cancelling = client.post<CLISignInStatus>(Endpoint::cliSignInCancel(), cancelBody);
                          // The cancel answer is discarded, so the stopped state does not show in
                          // between. If this request throws, the start is not sent and the failure
                          // appears under "Could not start again".
                          co_await std::move(cancelling);
                          auto starting = client.post<CLISignInStatus>(Endpoint::cliSignInStart(), startBody);
                          CLISignInStatus started = co_await std::move(starting);
                          co_return started;
                      });
    co_await std::move(acting);
}

// The status is not changed ahead of the answer; if the request fails, the flow stays as last
// reported unless the refusal asks for a new start.
QCoro::Task<void> CLISignInStore::cancel()
{
    const QByteArray body = CLISignInTargetBody::make(m_target).toJsonBytes();
    auto acting = act(QStringLiteral("Could not cancel"), [body](APIClient client, CLISignInTarget) {
        return client.post<CLISignInStatus>(Endpoint::cliSignInCancel(), body);
    });
    co_await std::move(acting);
}

QCoro::Task<void> CLISignInStore::forgetLongLived()
{
    QPointer<CLISignInStore> self(this);
    const QByteArray body = CLISignInTargetBody::make(m_target).toJsonBytes();
    auto acting = act(QStringLiteral("Could not remove the long-lived sign-in"), [body](APIClient client, CLISignInTarget) {
        return client.post<CLISignInStatus>(Endpoint::cliSignInForgetLongLived(), body);
    });
    const bool done = co_await std::move(acting);
    if (!self) co_return;
    // act emptied the message when it began, so one found here was set during the request and is
    // kept. An action dropped for being busy gives false and adds no note.
    if (done && !m_message)
        setMessage(QStringLiteral("Stopped using the long-lived sign-in. New sessions use the normal sign-in."), false);
}

namespace CLISignInTeardownTrace {

namespace {
// A function-local static is initialised once, on first use and thread-safely, so a destructor on
// another thread can lock it.
std::mutex& traceLock()
{
    static std::mutex lock;
    return lock;
}
// Totals for the whole process; read and written only while holding traceLock.
int g_traceMain = 0;
int g_traceOffMain = 0;
} // namespace

// The totals are copied under the lock and logged after it is released, so the line matches this
// release and logging does not hold up other threads. Releases on the main thread are counted
// without a log line.
void record(const QString& name, bool onMainThread)
{
    int main = 0, off = 0;
    {
        std::lock_guard<std::mutex> guard(traceLock());
        (onMainThread ? g_traceMain : g_traceOffMain) += 1;
        main = g_traceMain;
        off = g_traceOffMain;
    }
    if (onMainThread) return;
    const QString thread = QThread::currentThread()->objectName();
    Log::failure(QStringLiteral("cli sign-in teardown: %1 released off the main actor (%2) totals main=%3 offMain=%4")
                     .arg(name, thread.isEmpty() ? QStringLiteral("?") : thread)
                     .arg(main)
                     .arg(off));
}

// Each counter takes the lock separately, so a release can fall between reading this one and the
// other.
int mainCount()
{
    std::lock_guard<std::mutex> guard(traceLock());
    return g_traceMain;
}

int offMainCount()
{
    std::lock_guard<std::mutex> guard(traceLock());
    return g_traceOffMain;
}

} // namespace CLISignInTeardownTrace
} // namespace tolvane
