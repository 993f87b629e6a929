#include "TolvaneKit/components/filterable/FilterableReturnCoordinator.h"

#include <QtCore/QtNumeric>

namespace tolvane {

namespace {
// Uptimes arrive as seconds converted from whole milliseconds (1000.05 is not
// exact in binary), so intervals are compared in whole microseconds: an
// interval equal to the window must never count as shorter.
qint64 micros(double seconds) { return qRound64(seconds * 1e6); }
} // namespace

FilterableReturnCoordinator::FilterableReturnCoordinator(double deduplicationWindow)
    : m_deduplicationWindow(deduplicationWindow)
{
}

FilterableReturnCoordinator::~FilterableReturnCoordinator()
{
    *m_alive = false;
}

// A copy has its own life: it shares the state, never the alive flag.
FilterableReturnCoordinator::FilterableReturnCoordinator(const FilterableReturnCoordinator& other)
    : m_lastTriggerUptime(other.m_lastTriggerUptime)
    , m_deduplicationWindow(other.m_deduplicationWindow)
{
}

FilterableReturnCoordinator& FilterableReturnCoordinator::operator=(const FilterableReturnCoordinator& other)
{
    m_lastTriggerUptime = other.m_lastTriggerUptime;
    m_deduplicationWindow = other.m_deduplicationWindow;
    return *this;
}

FilterableReturnAction FilterableReturnCoordinator::trigger(const FilterableReturnInputs& in, double now,
    const std::function<void()>& onSubmitQuery, const std::function<bool(qsizetype)>& onPick)
{
    if (m_lastTriggerUptime >= 0 && micros(now - m_lastTriggerUptime) < micros(m_deduplicationWindow))
        return FilterableReturnAction::ignore();
    if (!in.isListOrFilterFocused) return FilterableReturnAction::ignore();
    if (in.hasSubmitQuery && (in.isSearchPending || in.queryChangedSinceLastSubmit)) {
        m_lastTriggerUptime = now;
        if (onSubmitQuery) onSubmitQuery();
        return FilterableReturnAction::submitQuery();
    }
    if (in.hasSubmitQuery && !in.highlightActive) return FilterableReturnAction::ignore();
    if (in.allowPick && !in.isSearchPending && in.itemCount > 0 && in.activeIndex >= 0
        && in.activeIndex < in.itemCount && onPick) {
        const qsizetype index = in.activeIndex;
        // The time is recorded before the pick runs: a pick may close the view
        // that owns this coordinator, whether or not it is carried out, so
        // nothing here is touched once the coordinator is gone.
        const double previous = m_lastTriggerUptime;
        m_lastTriggerUptime = now;
        const std::shared_ptr<bool> alive = m_alive;
        const bool picked = onPick(index);
        if (picked) return FilterableReturnAction::pick(index);
        if (*alive) m_lastTriggerUptime = previous;
    }
    return FilterableReturnAction::ignore();
}

} // namespace tolvane
