#pragma once
// The index, Return and telemetry rules shared by every filterable list.
// Indexes are signed; out-of-range input gets a defined answer (0, or none).

#include "TolvaneKit/components/filterable/FilterableRecorder.h"
#include "TolvaneKit/components/filterable/FilterableReturnAction.h"
#include "TolvaneKit/components/filterable/FilterableReturnInputs.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace tolvane::FilterableListLogic {

/// Position of the enabled item with `selectedID`; else of the first enabled
/// item; else 0. `Item` has a member `id`.
template <class Item, class ID, class IsEnabled>
qsizetype resolvedInitialIndex(const QList<Item>& items, const std::optional<ID>& selectedID, IsEnabled&& isEnabled)
{
    if (selectedID) {
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items.at(i).id == *selectedID && isEnabled(items.at(i))) return i;
    }
    for (qsizetype i = 0; i < items.size(); ++i)
        if (isEnabled(items.at(i))) return i;
    return 0;
}

template <class Item, class ID>
qsizetype resolvedInitialIndex(const QList<Item>& items, const std::optional<ID>& selectedID)
{
    return resolvedInitialIndex(items, selectedID, [](const Item&) { return true; });
}

/// 0 for no rows; else `index` limited to 0 ... count - 1.
qsizetype clampedIndex(qsizetype index, qsizetype count);
/// The clamped index when that row is enabled; else the first enabled row; else 0.
qsizetype clampedEnabledIndex(qsizetype index, const QList<bool>& enabledFlags);
/// (index + delta) modulo count, a true modulo into 0 ... count - 1; 0 for no rows.
qsizetype moveIndex(qsizetype index, qsizetype delta, qsizetype count);
/// The next enabled row in the direction of `delta` (0 counts as down),
/// wrapping at both ends; the start row when it is the only enabled one; 0 when
/// no row is enabled.
qsizetype moveEnabledIndex(qsizetype index, qsizetype delta, const QList<bool>& enabledFlags);
std::optional<qsizetype> resolvedReturnIndex(qsizetype activeIndex, qsizetype count);
std::optional<qsizetype> resolvedEnabledReturnIndex(qsizetype activeIndex, const QList<bool>& enabledFlags);

/// What Return does, without the de-duplication window.
FilterableReturnAction resolveReturnAction(const FilterableReturnInputs& in);

/// With a non-blank query Return picks the highlighted match at once; with a
/// blank one only after an arrow key.
bool shouldAllowReturnPick(bool highlightActive, const QString& query);
bool shouldHandleListKey(bool searchHasFocus, bool listRowHasFocus);
bool isHoverHighlightActive(bool isEnabled, bool hovering, bool isPressed);
bool isRowHighlightable(bool isEnabled);
bool shouldAutoFocusOnAppear(bool autoFocusOnDesktop, bool isMacOS, bool isIPad, bool hasHardwareKeyboard);

/// Reports one use of a filter with its match count (negative counts as 0).
void recordFilterUsed(qsizetype matchCount, const FilterableRecorder& recorder);

} // namespace tolvane::FilterableListLogic
