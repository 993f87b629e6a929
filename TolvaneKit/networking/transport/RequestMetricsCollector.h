#pragma once
// Network time of one request attempt: from sending the request to the end of
// the transfer, in whole milliseconds (halves away from zero). One collector
// per attempt; thread-safe reads.

#include <QtCore/QElapsedTimer>

#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>

class QNetworkReply;

namespace tolvane {

class RequestMetricsCollector {
public:
    RequestMetricsCollector() = default;

    /// Starts timing now and stops when `reply` finishes.
    void track(QNetworkReply* reply);
    /// Stores a measured task interval (seconds), replacing any earlier one.
    void didFinishCollecting(double seconds);
    /// Absent before any measurement or for a negative interval.
    std::optional<qint64> networkMilliseconds() const;

private:
    mutable std::mutex m_lock;
    std::optional<double> m_lastDuration; // guarded by m_lock
};

/// A failed attempt that still carries its network time.
class RequestMetricsError : public std::runtime_error {
public:
    RequestMetricsError(std::exception_ptr underlying, std::optional<qint64> networkMilliseconds);
    std::exception_ptr underlying;
    std::optional<qint64> networkMilliseconds;
};

} // namespace tolvane
