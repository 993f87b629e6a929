/*
 * Gives the process-wide trace bus its sink and its source of network snapshots, then ties the
 * ring's flushing to two application signals. It needs the application object to exist, since qApp
 * is both sender and receiver.
 */
#include "TolvaneMac/app/ConnectionTraceWiring.h"

#include "TolvaneKit/app/AppContext.h"
#include "TolvaneKit/diagnostics/ConnectionNetworkMonitor.h"
#include "TolvaneKit/diagnostics/ConnectionTraceBus.h"
#include "TolvaneKit/diagnostics/ConnectionTraceRing.h"

#include <QtGui/QGuiApplication>

#include <memory>

namespace tolvane::ConnectionTraceWiring {

void wire(AppContext& context)
{
    const std::shared_ptr<ConnectionTraceRing> ring = context.traceRing();
    // The bus keeps this raw pointer, so the monitor must outlive every snapshot request.
    ConnectionNetworkMonitor* network = &context.connectionNetwork();
    ConnectionTraceBus& bus = ConnectionTraceBus::shared();
    bus.setSink(ring);
    bus.setNetwork([network] { return network->snapshot(); });
    // A weak reference, so these connections alone do not keep the ring alive.
    const std::weak_ptr<ConnectionTraceRing> weak = ring;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp, [weak](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) return;
        if (const auto kept = weak.lock()) kept->flushWrites();
    });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [weak] {
        if (const auto kept = weak.lock()) kept->flushWrites();
    });
}

} // namespace tolvane::ConnectionTraceWiring
