/*
 * Keeps the load state of one rail section: begin, succeed and fail update it and then emit
 * changed, so a view can read the values again. A failure is first normalised to an APIError, then
 * classified by RailErrorPolicy, then recorded in m_policy, whose answer becomes the notice. The
 * normalised error drives these decisions, while the log line and the report carry the error as it
 * was passed in.
 */
#include "TolvaneMac/sidebar/RailLoadGate.h"

#include "TolvaneKit/core/Cancellation.h"
#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/networking/APIError.h"
#include "TolvaneKit/stores/rail/RailConnectionErrorReporter.h"
#include "TolvaneMac/auth/FleetError.h"

#include <algorithm>

namespace tolvane {

RailLoadGate::RailLoadGate(Clock& clock, Options options, QObject* parent)
    : QObject(parent), m_clock(clock), m_options(std::move(options))
{
}

APIError RailLoadGate::normalised(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FleetError& e) {
        // Only the http kind is mapped from its status and body; other kinds take the general
        // mapping.
        if (e.kind() == FleetError::Case::http) return APIError::fromStatus(e.status(), e.body());
        return APIError::from(std::current_exception());
    } catch (const APIError& e) {
        return e;
    } catch (...) {
        return APIError::from(std::current_exception());
    }
}

QString RailLoadGate::describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const FleetError& e) {
        return e.errorDescription();
    } catch (const APIError& e) {
        return e.errorDescription();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return APIError::from(std::current_exception()).errorDescription();
    }
}

void RailLoadGate::setSlow(bool slow)
{
    m_isSlow = slow;
}

void RailLoadGate::begin(bool quiet)
{
    const qint64 now = m_clock.uptimeMs();
    m_started = now;
    // A quiet begin raises the serial too, so a slow mark still pending from an earlier load is
    // dropped.
    const quint64 serial = ++m_beginSerial;
    setSlow(false);
    if (!quiet) {
        m_progress.start(std::max(0.1, m_options.budget), now);
        // The slow mark: one second later, only if this begin's request still runs.
        Clock* clock = &m_clock;
        OwnedTask::start(this, QStringLiteral("rail slow mark"),
                         [this, clock, serial](CancellationToken token) -> QCoro::Task<void> {
                             try {
                                 co_await clock->sleepFor(slowAfterMs, token);
                             } catch (const CancelledError&) {
                                 if (token.isCancelled()) throw; // the gate is gone
                             }
                             // Example: begin at 0 ms, succeed at 400, begin again at 600. The
                             // first task wakes at 1000, finds serial 2 instead of its 1 and
                             // leaves; the second sets the mark at 1600 if its load still runs.
                             if (m_beginSerial != serial || !m_progress.isRunning() || m_isSlow) co_return;
                             setSlow(true);
                             Q_EMIT changed();
                         });
    }
    Q_EMIT changed();
}

void RailLoadGate::succeed(bool quiet)
{
    setSlow(false);
    m_policy.record(RailErrorPolicy::Outcome::success(), m_clock.uptimeMs());
    m_notice.reset();
    // A quiet begin did not start the progress, so a quiet success clears what an earlier load
    // left there, such as a failure, instead of completing it.
    if (quiet)
        m_progress.reset();
    else
        m_progress.succeed();
    Q_EMIT changed();
}

void RailLoadGate::fail(std::exception_ptr error, const QString& subject)
{
    setSlow(false);
    const APIError normal = normalised(error);
    const std::exception_ptr normalPtr = std::make_exception_ptr(normal);
    RailErrorPolicy::Outcome outcome = RailErrorPolicy::outcome(normalPtr, normal.errorDescription());
    using Kind = RailErrorPolicy::Outcome::Kind;
    // A one-shot gate makes no repeated loads that could confirm a restart, so the outcome is
    // recast as a time-out, which shows at once.
    if (outcome.kind == Kind::restartFailure && m_options.oneShot) {
        outcome = RailErrorPolicy::Outcome::timedOut(outcome.text);
    } else if (outcome.kind == Kind::failure) {
        const QString text = RequestProgress::failureMessageFor(subject, normalPtr, m_options.budget);
        if (RequestProgress::isTimeout(normalPtr) || m_options.oneShot)
            outcome = RailErrorPolicy::Outcome::timedOut(text);
        else
            outcome = RailErrorPolicy::Outcome::failure(text);
    }
    const qint64 now = m_clock.uptimeMs();
    m_notice = m_policy.record(outcome, now);
    // Without a notice the progress is reset, so it does not show a failure whose text is held
    // back.
    if (m_notice)
        m_progress.fail(*m_notice);
    else
        m_progress.reset();
    Q_EMIT changed();
    if (outcome.kind == Kind::cancelled) return;

    Log::line(QStringLiteral("DROVANIX %1 failed: %2").arg(m_options.endpoint, describe(error)));
    if (!m_notice || !m_options.reporter || !m_options.makeClient) return;
    RailConnectionErrorReport report;
    report.endpoint = m_options.endpoint;
    report.error = error;
    // Measured from the latest begin, quiet or not: begun at 5000 and failed at 8200 gives 3200.
    // Without a begin it is 0.
    report.elapsedMs = m_started ? std::max<qint64>(0, now - *m_started) : 0;
    report.attempt = m_policy.consecutiveFailures;
    report.appState = QStringLiteral("foreground");
    report.secondsSinceForeground = 0;
    report.shown = true;
    m_options.reporter->report(report, m_options.makeClient());
}

} // namespace tolvane
