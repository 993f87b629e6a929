/*
 * Turns changes of the application state into refresh requests: the handler compares the new state
 * with the stored one and, on a change into active, starts a task that asks the source and emits
 * the signal only if the source answers true.
 */
#include "TolvaneKit/views/machines/FleetForegroundRefresh.h"

#include "TolvaneKit/core/Clock.h"
#include "TolvaneKit/core/OwnedTask.h"
#include "TolvaneKit/stores/fleet/FleetSessionSource.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>

namespace tolvane {

FleetForegroundRefresh::FleetForegroundRefresh(FleetSessionSource* source, Clock* clock, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_clock(clock ? clock : Clock::system())
    , m_state(qGuiApp ? QGuiApplication::applicationState() : Qt::ApplicationActive)
{
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &FleetForegroundRefresh::applicationStateChanged);
}

void FleetForegroundRefresh::applicationStateChanged(Qt::ApplicationState state)
{
    const Qt::ApplicationState before = std::exchange(m_state, state);
    // Inactive to active goes on, active to active stops. The new state is stored before this
    // test, so the next comparison starts from it either way.
    if (state != Qt::ApplicationActive || before == Qt::ApplicationActive) return;
    QPointer<FleetForegroundRefresh> self(this);
    FleetSessionSource* source = m_source;
    const QDateTime now = m_clock->now();
    // A refresh already started runs to its end even if the application leaves again.
    OwnedTask::start(this, QStringLiteral("fleet foreground refresh"), [self, source, now](CancellationToken) -> QCoro::Task<void> {
        // This object may be gone when the wait ends, so the task uses the copied source and time,
        // and checks `self` before emitting.
        QCoro::Task<bool> asked = source->refreshOnForeground(now);
        const bool ran = co_await std::move(asked);
        if (ran && self) Q_EMIT self->refreshed();
    });
}

} // namespace tolvane
