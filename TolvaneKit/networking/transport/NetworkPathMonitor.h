#pragma once
// The application's one watcher of the network path: usable or not, and over
// which kinds of interface. Fed by QNetworkInformation where a backend exists,
// else by polling QNetworkInterface; until the first report it answers
// "usable, no interfaces". Observers hear only real changes.

#include "TolvaneKit/networking/transport/NetworkPathSnapshot.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <functional>
#include <mutex>

class QTimer;

namespace tolvane {

class NetworkPathMonitor : public QObject {
    Q_OBJECT
public:
    using Observer = std::function<void(const NetworkPathSnapshot&)>;

    /// A monitor fed only through `report` (tests, or a custom source).
    explicit NetworkPathMonitor(QObject* parent = nullptr);
    /// The process-wide monitor, watching the system from its first use
    /// (from the first screen on, while the start holds such work:
    /// `StartupWork`).
    static NetworkPathMonitor& shared();

    bool isSatisfied() const;
    NetworkPathSnapshot currentSnapshot() const;
    QUuid observeChanges(Observer observer);
    void removeObserver(const QUuid& id);

    /// One path report from the source.
    void report(const NetworkPathSnapshot& snapshot);
    /// Starts watching the system.
    void startSystemWatch();

private:
    void pollInterfaces();

    mutable std::mutex m_lock;
    NetworkPathSnapshot m_snapshot;     // guarded by m_lock
    bool m_hasReceivedUpdate = false;   // guarded by m_lock
    QHash<QUuid, Observer> m_observers; // guarded by m_lock
    QTimer* m_pollTimer = nullptr;
};

} // namespace tolvane
