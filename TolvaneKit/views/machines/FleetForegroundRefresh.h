#pragma once
// Refreshes a fleet session source each time the application becomes active
// again, and says so through `refreshed` when the source ran a refresh. It
// does nothing when first made, only on changes of the application state;
// the throttle, the running flag and the pending mark all live in the
// source (`FleetSessionSource::refreshOnForeground`). The desktop keeps its
// session list in the rail and makes none of these; other builds of the kit
// apply it to their fleet store. Main thread.

#include <QtCore/QObject>

namespace tolvane {

class Clock;
class FleetSessionSource;

class FleetForegroundRefresh : public QObject {
    Q_OBJECT
public:
    /// Follows `QGuiApplication::applicationStateChanged`; `source` and
    /// `clock` are not owned and outlive this object.
    FleetForegroundRefresh(FleetSessionSource* source, Clock* clock, QObject* parent = nullptr);

    /// The application's state changed to `state`.
    void applicationStateChanged(Qt::ApplicationState state);

Q_SIGNALS:
    /// A refresh that this object asked for ran.
    void refreshed();

private:
    FleetSessionSource* m_source;
    Clock* m_clock;
    Qt::ApplicationState m_state;
};

} // namespace tolvane
