#pragma once
// Tells when the system is about to power off. On Linux: logind's
// "PrepareForShutdown" (true: going down; false: the shutdown was cancelled).
// Tests fire `willPowerOff` themselves.

#include <QtCore/QObject>

#include <memory>

namespace tolvane {

class PowerOffMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PowerOffMonitor() override = default;

    /// Listens on the system bus to logind; without a system bus it never fires.
    static std::unique_ptr<PowerOffMonitor> logind(QObject* parent = nullptr);

Q_SIGNALS:
    void willPowerOff();
};

} // namespace tolvane
