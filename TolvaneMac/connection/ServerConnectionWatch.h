#pragma once
// Whether the home server can be reached, as the rail's session loads find
// it: a load that fails the way a stopped or restarting server fails (a
// refused or lost connection, a gateway answer, an HTML page) marks the
// server offline; the next load that succeeds marks it back. While it is
// offline the watch asks the rail to load again every `retryMs` on the
// injected clock, so the rail comes back within seconds of the server, not
// at its next 30-second reload. Main thread; no widgets.

#include "TolvaneKit/core/Cancellation.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace tolvane {

class Clock;
class FleetSidebarStore;

class ServerConnectionWatch final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 retryMs = 5'000;

    ServerConnectionWatch(FleetSidebarStore& store, Clock& clock, QObject* parent = nullptr);
    ~ServerConnectionWatch() override;

    bool isOffline() const { return m_offline; }
    /// Loads again now (the owner's retry).
    void retry();

Q_SIGNALS:
    void offlineChanged(bool offline);

private:
    void loadEnded();
    void setOffline(bool offline);
    void scheduleRetry();

    QPointer<FleetSidebarStore> m_store;
    Clock& m_clock;
    bool m_wasLoading = false;
    bool m_offline = false;
    CancellationToken m_retry = CancellationToken::none();
};

} // namespace tolvane
