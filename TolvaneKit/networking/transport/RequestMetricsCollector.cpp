/*
 * Times a reply from track to its finished signal and keeps the latest duration under a lock.
 */
#include "TolvaneKit/networking/transport/RequestMetricsCollector.h"

#include "TolvaneKit/core/Json.h"

#include <QtNetwork/QNetworkReply>

#include <cmath>
#include <memory>

namespace tolvane {

void RequestMetricsCollector::track(QNetworkReply* reply)
{
    if (!reply) return;
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    // The lambda holds a plain pointer to the collector, which must therefore outlive the reply or
    // its finished signal.
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, timer] {
        didFinishCollecting(double(timer->nsecsElapsed()) / 1e9);
    });
}

void RequestMetricsCollector::didFinishCollecting(double seconds)
{
    std::lock_guard lock(m_lock);
    m_lastDuration = seconds;
}

std::optional<qint64> RequestMetricsCollector::networkMilliseconds() const
{
    std::lock_guard lock(m_lock);
    if (!m_lastDuration || *m_lastDuration < 0) return std::nullopt;
    // Rounded to the nearest millisecond: 0.0126 s gives 12.6 and so 13. No finished reply gives
    // no value.
    return json::toInt64(std::round(*m_lastDuration * 1000.0));
}

RequestMetricsError::RequestMetricsError(std::exception_ptr error, std::optional<qint64> ms)
    : std::runtime_error("request failed")
    , underlying(std::move(error))
    , networkMilliseconds(ms)
{
}

} // namespace tolvane
