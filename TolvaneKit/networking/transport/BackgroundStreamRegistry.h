#pragma once
// Live streams that must stop together (the app going to the background):
// each registers a cancel operation while it runs.

#include <QtCore/QHash>
#include <QtCore/QUuid>

#include <functional>
#include <mutex>

namespace tolvane {

class BackgroundStreamRegistry {
public:
    using Cancel = std::function<void()>;

    BackgroundStreamRegistry() = default;
    static BackgroundStreamRegistry& shared();

    QUuid registerStream(Cancel cancel);
    void unregisterStream(const QUuid& id);
    /// Calls every registered cancel once (outside the lock) and empties the registry.
    void cancelAll();
    int count() const;

private:
    mutable std::mutex m_lock;
    QHash<QUuid, Cancel> m_handles; // guarded by m_lock
};

/// Held by a disk writer for the duration of one write. On this platform it
/// carries no state; only its lifetime matters.
class BackgroundTaskLease {
public:
    BackgroundTaskLease() = default;
};

} // namespace tolvane
