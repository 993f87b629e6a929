#pragma once
// Sliding-window limit for error reports: at most `perMinute` error reports per
// window, and each slot (kind + first 200 characters of the detail's first
// line) at most once per window. Kinds that are no errors always pass.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <mutex>

namespace tolvane {

class NativeErrorThrottle {
public:
    /// `windowSeconds` and `perMinute` have no defaults on purpose.
    NativeErrorThrottle(double windowSeconds, int perMinute);

    /// `nowMs` is a monotonic time in milliseconds.
    bool allow(const QString& kind, const QString& detail, qint64 nowMs);
    /// Undoes the last allowed report of this slot (allowed but not delivered).
    void forget(const QString& kind, const QString& detail);

    static QString slot(const QString& kind, const QString& detail);

private:
    std::mutex m_lock;
    QHash<QString, qint64> m_recent; // guarded by m_lock
    QList<qint64> m_sentAt;          // guarded by m_lock
    qint64 m_windowMs;
    int m_perMinute;
};

} // namespace tolvane
