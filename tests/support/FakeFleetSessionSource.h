#pragma once
// A session list for code that looks sessions up: fixed rows, a refresh
// that counts itself and may bring sessions in, and a refreshing flag a
// test holds up.

#include "TolvaneKit/stores/fleet/FleetSessionSource.h"

#include <functional>
#include <optional>
#include <utility>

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
        lastSuccessfulRefresh = lastForegroundCall;
        co_return true;
    }

    // The foreground rule as the fleet store keeps it.
    std::optional<QDateTime> lastSuccessfulRefresh;
    /// A foreground request waiting in the network policy (consumed by the next call).
    bool foregroundRequested = false;
    bool pendingSilent = false;
    QList<QDateTime> foregroundCalls;
    QDateTime lastForegroundCall;
    QCoro::Task<bool> refreshOnForeground(QDateTime now) override
    {
        foregroundCalls.append(now);
        lastForegroundCall = now;
        const bool forced = std::exchange(foregroundRequested, false);
        if (!forced && lastSuccessfulRefresh &&
            lastSuccessfulRefresh->secsTo(now) < FleetSessionSource::foregroundRefreshIntervalSeconds)
            co_return false;
        if (isRefreshing()) {
            pendingSilent = true;
            co_return false;
        }
        QCoro::Task<bool> ran = refresh(true);
        co_return co_await std::move(ran);
    }
};

} // namespace tolvane::test
