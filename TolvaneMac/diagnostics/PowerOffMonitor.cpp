/*
 * Turns logind's shutdown signal into `willPowerOff` through a subclass private to this source,
 * which callers hold only as a `PowerOffMonitor`.
 */
#include "TolvaneMac/diagnostics/PowerOffMonitor.h"

#include <QtDBus/QDBusConnection>

namespace tolvane {

namespace {

class LogindPowerOffMonitor final : public PowerOffMonitor {
    Q_OBJECT
public:
    explicit LogindPowerOffMonitor(QObject* parent)
        : PowerOffMonitor(parent)
    {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected()) return;
        // The slot is found by its text signature at run time, so its name and `bool` argument
        // must stay as written here.
        bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                    QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForShutdown"), this,
                    SLOT(prepareForShutdown(bool)));
    }

private Q_SLOTS:
    void prepareForShutdown(bool start)
    {
        // A cancelled shutdown emits nothing, so listeners must find out otherwise.
        if (start) Q_EMIT willPowerOff();
    }
};

} // namespace

std::unique_ptr<PowerOffMonitor> PowerOffMonitor::logind(QObject* parent)
{
    return std::make_unique<LogindPowerOffMonitor>(parent);
}

} // namespace tolvane

#include "PowerOffMonitor.moc"
