#pragma once
// A session list for code that looks sessions up: fixed rows, a refresh
// that counts itself and may bring sessions in, and a refreshing flag a
// test holds up.

#include "TolvaneKit/stores/fleet/FleetSessionSource.h"

#include <functional>

namespace tolvane::test {

class FakeFleetSessionSource final : public FleetSessionSource {
public:
    QList<FleetSearchSession> search;
    QList<MergedSession> all;
    bool refreshingForever = false;
    int refreshes = 0;
    /// Runs inside each refresh (the refresh's number from 1).
    std::function<void(int)> onRefresh;

    QList<FleetSearchSession> searchSessions() const override { return search; }
    QList<MergedSession> allSessions() const override { return all; }
    bool isRefreshing() const override { return refreshingForever; }
    QCoro::Task<bool> refresh(bool) override
    {
        ++refreshes;
        if (onRefresh) onRefresh(refreshes);
        co_return true;
    }
};

} // namespace tolvane::test
