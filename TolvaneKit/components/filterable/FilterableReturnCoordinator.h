#pragma once
// Turns one physical Return that reaches two handlers (the search field's
// submit and the list's key handler) into one action: a Return less than the
// window after an accepted one is ignored. An interval exactly equal to the
// window is accepted. One coordinator per view; main thread only.

#include "TolvaneKit/components/filterable/FilterableReturnAction.h"
#include "TolvaneKit/components/filterable/FilterableReturnInputs.h"

#include <functional>
#include <memory>

namespace tolvane {

class FilterableReturnCoordinator {
public:
    /// Every view uses a window of 0.05 seconds.
    static constexpr double defaultWindow = 0.05;

    explicit FilterableReturnCoordinator(double deduplicationWindow = defaultWindow);
    ~FilterableReturnCoordinator();
    FilterableReturnCoordinator(const FilterableReturnCoordinator& other);
    FilterableReturnCoordinator& operator=(const FilterableReturnCoordinator& other);

    /// `now`: the monotonic uptime in seconds, read just before the call.
    /// `onPick` answers whether the pick was carried out; a refused pick does
    /// not start the window. `onPick` may destroy this coordinator (a pick
    /// that closes its view): nothing here is touched after that.
    FilterableReturnAction trigger(const FilterableReturnInputs& in, double now,
        const std::function<void()>& onSubmitQuery, const std::function<bool(qsizetype)>& onPick);

    double deduplicationWindow() const { return m_deduplicationWindow; }
    /// Seconds of the last accepted Return; -1 before the first.
    double lastTriggerUptime() const { return m_lastTriggerUptime; }

private:
    double m_lastTriggerUptime = -1;
    double m_deduplicationWindow;
    /// False once this coordinator is destroyed; a trigger holds a copy
    /// across the pick callback.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tolvane
