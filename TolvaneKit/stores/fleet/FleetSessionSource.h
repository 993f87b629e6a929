#pragma once
// What a kit client's own session list offers to code that looks a session
// up: the current search rows, every known session, whether a refresh runs,
// and a refresh to wait for. The kit's fleet store implements it; the
// desktop keeps its list in the rail and makes none.

#include "TolvaneKit/models/sessions/FleetSearchSession.h"
#include "TolvaneKit/models/sessions/MergedSession.h"

#include <QCoro/QCoroTask>

#include <QtCore/QDateTime>
#include <QtCore/QList>

namespace tolvane {

class FleetSessionSource {
public:
    virtual ~FleetSessionSource() = default;

    virtual QList<FleetSearchSession> searchSessions() const = 0;
    /// Merged live and saved sessions, in the store's order.
    virtual QList<MergedSession> allSessions() const = 0;
    virtual bool isRefreshing() const = 0;
    /// Reloads the lists; while one runs it only asks for another and returns.
    virtual QCoro::Task<bool> refresh(bool silent) = 0;
    /// The scene became active again at `now`: refreshes silently unless the
    /// last successful refresh is younger than `foregroundRefreshIntervalSeconds`
    /// (a pending foreground request of the network policy overrides that);
    /// while a refresh runs it only marks a silent one as pending. True only
    /// when it ran a refresh.
    virtual QCoro::Task<bool> refreshOnForeground(QDateTime now) = 0;

    static constexpr qint64 foregroundRefreshIntervalSeconds = 10;
};

} // namespace tolvane
