/*
 * Turns row indexes, enabled flags and the state at a Return press into the row to make active or
 * the action to take. Nothing is kept between calls, so the caller passes current counts and flags
 * each time. The clamping and moving functions fall back to row 0 even when no row is enabled,
 * while the Return resolvers answer with none.
 */
#include "TolvaneKit/components/filterable/FilterableListLogic.h"

#include <algorithm>

namespace tolvane::FilterableListLogic {

qsizetype clampedIndex(qsizetype index, qsizetype count)
{
    // std::clamp needs an upper bound no lower than the lower one, so an empty list must leave
    // before count - 1 becomes -1.
    if (count <= 0) return 0;
    return std::clamp<qsizetype>(index, 0, count - 1);
}

qsizetype clampedEnabledIndex(qsizetype index, const QList<bool>& enabledFlags)
{
    if (enabledFlags.isEmpty()) return 0;
    const qsizetype clamped = clampedIndex(index, enabledFlags.size());
    if (enabledFlags.at(clamped)) return clamped;
    const qsizetype first = enabledFlags.indexOf(true);
    return first >= 0 ? first : 0;
}

qsizetype moveIndex(qsizetype index, qsizetype delta, qsizetype count)
{
    if (count <= 0) return 0;
    // Reduce both terms first so that the sum cannot overflow.
    const qsizetype r = (index % count + delta % count) % count;
    // The remainder can be negative: row 0 moved by -1 among 5 rows gives -1, and adding 5 once
    // makes it row 4.
    return r < 0 ? r + count : r;
}

qsizetype moveEnabledIndex(qsizetype index, qsizetype delta, const QList<bool>& enabledFlags)
{
    const qsizetype firstEnabled = enabledFlags.indexOf(true);
    if (firstEnabled < 0) return 0;
    const qsizetype count = enabledFlags.size();
    qsizetype start = clampedIndex(index, count);
    if (!enabledFlags.at(start)) start = firstEnabled;
    const qsizetype step = delta < 0 ? -1 : 1;
    qsizetype at = start;
    // One row per step, whatever the size of delta. With flags true, false, true and a start at 2,
    // the first step down wraps to 0 and stops there.
    for (qsizetype i = 1; i < count; ++i) {
        at = moveIndex(at, step, count);
        if (enabledFlags.at(at)) return at;
    }
    return start;
}

std::optional<qsizetype> resolvedReturnIndex(qsizetype activeIndex, qsizetype count)
{
    // Nothing is clamped here: index 5 among 5 rows gives none, so a stale index cannot turn into
    // a pick of row 4.
    if (count <= 0 || activeIndex < 0 || activeIndex >= count) return std::nullopt;
    return activeIndex;
}

std::optional<qsizetype> resolvedEnabledReturnIndex(qsizetype activeIndex, const QList<bool>& enabledFlags)
{
    if (activeIndex < 0 || activeIndex >= enabledFlags.size() || !enabledFlags.at(activeIndex)) return std::nullopt;
    return activeIndex;
}

FilterableReturnAction resolveReturnAction(const FilterableReturnInputs& in)
{
    if (!in.isListOrFilterFocused) return FilterableReturnAction::ignore();
    // With a submit handler, a pending or changed query is submitted before any pick is
    // considered; after that, a pick also needs an active highlight.
    if (in.hasSubmitQuery) {
        if (in.isSearchPending || in.queryChangedSinceLastSubmit) return FilterableReturnAction::submitQuery();
        if (!in.highlightActive) return FilterableReturnAction::ignore();
    }
    if (in.allowPick && !in.isSearchPending && in.activeIndex >= 0 && in.activeIndex < in.itemCount)
        return FilterableReturnAction::pick(in.activeIndex);
    return FilterableReturnAction::ignore();
}

bool shouldAllowReturnPick(bool highlightActive, const QString& query)
{
    return highlightActive || !query.trimmed().isEmpty();
}

bool shouldHandleListKey(bool searchHasFocus, bool listRowHasFocus) { return searchHasFocus || listRowHasFocus; }

bool isHoverHighlightActive(bool isEnabled, bool hovering, bool isPressed) { return isEnabled && (hovering || isPressed); }

bool isRowHighlightable(bool isEnabled) { return isEnabled; }

bool shouldAutoFocusOnAppear(bool autoFocusOnDesktop, bool isMacOS, bool isIPad, bool hasHardwareKeyboard)
{
    if (!autoFocusOnDesktop) return false;
    return isMacOS || (isIPad && hasHardwareKeyboard);
}

void recordFilterUsed(qsizetype matchCount, const FilterableRecorder& recorder)
{
    FilterableFilterEvent event;
    event.count = std::max<qsizetype>(matchCount, 0);
    recorder.record(event);
}

} // namespace tolvane::FilterableListLogic
