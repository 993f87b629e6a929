/*
 * Measures one request from construction to `record`. The constructor notes the start time, uptime
 * and background epoch; `record` asks the client for the context of that span and passes it on
 * with the duration. Build the span just before the request is sent and record once it ends.
 */
#include "TolvaneKit/networking/RequestTelemetrySpan.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/networking/transport/ResumeNetworkPolicy.h"
#include "TolvaneKit/telemetry/InteractionRecorder.h"
#include "TolvaneKit/telemetry/TelemetryClient.h"

namespace tolvane {

RequestTelemetrySpan::RequestTelemetrySpan(APIClient client, QString path, QString method, bool longPoll)
    : m_client(std::move(client))
    , m_path(std::move(path))
    , m_method(method.toUpper())
    , m_longPoll(longPoll)
{
    // Uses the client's own policy when it has one; the epoch and, if the policy has one, the
    // clock come from it.
    ResumeNetworkPolicy& policy = m_client.resumePolicy() ? *m_client.resumePolicy() : ResumeNetworkPolicy::shared();
    m_clock = policy.clock() ? policy.clock() : Clock::system();
    m_startedAt = m_clock->now();
    m_startUptimeMs = m_clock->uptimeMs();
    m_startEpoch = policy.currentBackgroundEpoch();
}

void RequestTelemetrySpan::record(InteractionRecorder& recorder, int status, std::optional<qint64> networkMs) const
{
    const RequestTelemetryContext context = m_client.telemetryContext(m_startedAt, m_startEpoch, m_startUptimeMs);
    // Wall-clock difference in milliseconds: a start at 12:00:00.000 and an end at 12:00:00.250
    // give 250.
    const qint64 ms = m_clock->now().toMSecsSinceEpoch() - m_startedAt.toMSecsSinceEpoch();
    recorder.recordRequest(m_path, m_method, status, ms, m_client.telemetryClient(), context.spannedBackground,
                           context.appResumedAt, networkMs, context.spannedSuspension, m_longPoll);
}

void RequestTelemetrySpan::record(int status, std::optional<qint64> networkMs) const
{
    record(InteractionRecorder::shared(), status, networkMs);
}

} // namespace tolvane
