/*
 * Carries a failed video compression from whichever thread noticed it to the server's app log.
 * report() writes the local log and queues send() to the reporter's own thread; send() records
 * telemetry, asks the throttle and posts the report in an owned task. If the post fails, the
 * report goes to the outbox. handled() is emitted with true only for a direct post that succeeded,
 * and with false for a throttled or queued one.
 */
#include "TolvaneKit/stores/attachments/SessionVideoCompressionReporter.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/core/Log.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/diagnostics/AppLogBuild.h"
#include "TolvaneKit/diagnostics/NativeErrorThrottle.h"
#include "TolvaneKit/networking/Endpoint.h"
#include "TolvaneKit/networking/PlatformError.h"
#include "TolvaneKit/stores/ErrorOutbox.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"

#include <QtCore/QPointer>

namespace tolvane {

SessionVideoCompressionReporter::SessionVideoCompressionReporter(APIClient client, ErrorOutbox* outbox, Clock* clock,
                                                                 QObject* parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_outbox(outbox)
    , m_clock(clock ? clock : Clock::system())
{
}

QByteArray SessionVideoCompressionReporter::body(const SessionVideoCompressionFailureReport& report, const QString& build)
{
    json::ObjectWriter w;
    w.set(QStringLiteral("kind"), report.kind);
    w.set(QStringLiteral("build"), build);
    w.set(QStringLiteral("detail"), report.detailLine());
    w.set(QStringLiteral("errorDomain"), report.errorDomain);
    w.set(QStringLiteral("errorCode"), report.errorCode);
    return w.toOrderedBytes();
}

// Unset, empty and "0" mean no; any other value, even "false", means yes.
bool SessionVideoCompressionReporter::isTestHost()
{
    const QByteArray value = qgetenv(testHostVariable);
    return !value.isEmpty() && value != "0";
}

void SessionVideoCompressionReporter::report(const SessionVideoCompressionFailureReport& report)
{
    // Logged before the test host check, so a test run still leaves a local trace but sends and
    // records nothing.
    Log::failure(report.kind + QLatin1Char(' ') + report.detailLine());
    if (isTestHost()) return;
    // The report is captured by value, since the caller's object may be gone when the queued call
    // runs. The reporter as context drops the call if it is destroyed first.
    QMetaObject::invokeMethod(this, [this, report] { send(report); }, Qt::QueuedConnection);
}

std::function<void(const SessionVideoCompressionFailureReport&)> SessionVideoCompressionReporter::sink()
{
    QPointer<SessionVideoCompressionReporter> self(this);
    return [self](const SessionVideoCompressionFailureReport& report) {
        // The pointer is only compared here; the work is queued to the reporter's thread.
        if (self) self->report(report);
    };
}

void SessionVideoCompressionReporter::send(SessionVideoCompressionFailureReport report)
{
    const QString detail = report.detailLine();
    // One telemetry event per failure, throttled or not.
    InteractionEvent::Target target;
    target.action = report.kind;
    target.label = toString(report.stage);
    // An interruption gets its own outcome instead of counting as an error. The code joins domain
    // and number: domain "D" with -5 becomes "D#-5".
    InteractionRecorder::shared().record(
        InteractionKind::error, target, std::nullopt,
        report.reason == QLatin1String("interrupted") ? InteractionOutcome::interrupted : InteractionOutcome::error,
        std::nullopt,
        InteractionDetail{{QStringLiteral("reason"), InteractionDetailValue::string(toString(report.stage) + QLatin1Char(':') +
                                                                                     report.sizeBucket + QLatin1Char(':') +
                                                                                     report.reason)},
                          {QStringLiteral("code"), InteractionDetailValue::string(report.errorDomain + QLatin1Char('#') +
                                                                                   QString::number(report.errorCode))}});
    // Without an outbox there is no throttle, and each report is posted.
    const std::shared_ptr<NativeErrorThrottle> throttle = m_outbox ? m_outbox->throttle() : nullptr;
    if (throttle && !throttle->allow(report.kind, detail, m_clock->uptimeMs())) {
        Q_EMIT handled(detail, false);
        return;
    }
    const QString build = AppLogBuild::current();
    QPointer<SessionVideoCompressionReporter> self(this);
    // The task works on copies of the client, report and throttle, so after an await only the
    // guarded self refers back to the reporter.
    OwnedTask::start(this, QStringLiteral("video compression report"),
                     [self, client = m_client, report, build, detail, throttle](CancellationToken) -> QCoro::Task<void> {
        try {
            QCoro::Task<QByteArray> posting = client.postData(Endpoint::appLog(), body(report, build));
            co_await std::move(posting);
            if (self) Q_EMIT self->handled(detail, true);
            co_return;
        } catch (...) {
            // Only logs here, because C++ does not allow co_await inside a catch handler; the
            // queueing follows below it.
            Log::failure(report.kind + QStringLiteral(" send failed, queueing for retry: ") +
                         PlatformErrors::userDescription(std::current_exception()));
        }
        // Done even if the reporter is gone, as the task shares ownership of the throttle.
        if (throttle) throttle->forget(report.kind, detail);
        // The outbox is reached through the reporter, so without it the report ends with the log
        // line above.
        if (!self) co_return;
        if (ErrorOutbox* outbox = self->m_outbox) {
            QCoro::Task<void> queueing = outbox->report(report.kind, build, detail);
            co_await std::move(queueing);
        }
        // Tested again, since the reporter may have been destroyed while the outbox was taking the
        // report.
        if (self) Q_EMIT self->handled(detail, false);
    });
}

} // namespace tolvane
