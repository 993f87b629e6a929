#pragma once
// One request as the telemetry recorder sees it: the start marks taken when
// it is sent (time, uptime and background epoch on the clock of the client's
// resume policy) and one record when it is done. The API client, the
// conversation stream and the attachment upload all record through it.

#include "TolvaneKit/networking/APIClient.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace tolvane {

class Clock;
class InteractionRecorder;

class RequestTelemetrySpan {
public:
    /// Marks the start now. `method` is recorded in capitals.
    RequestTelemetrySpan(APIClient client, QString path, QString method, bool longPoll = false);

    const QDateTime& startedAt() const { return m_startedAt; }
    qint64 startUptimeMs() const { return m_startUptimeMs; }

    /// Records the finished request with the answer's status (0 when none
    /// came) and the time spent on the network, when known.
    void record(InteractionRecorder& recorder, int status, std::optional<qint64> networkMs) const;
    /// The same into the process-wide recorder.
    void record(int status, std::optional<qint64> networkMs) const;

private:
    APIClient m_client;
    Clock* m_clock;
    QString m_path;
    QString m_method;
    bool m_longPoll;
    QDateTime m_startedAt;
    qint64 m_startUptimeMs = 0;
    qint64 m_startEpoch = 0;
};

} // namespace tolvane
