#pragma once
// The state a Return decision is made from.

#include <QtCore/QtGlobal>

namespace tolvane {

struct FilterableReturnInputs {
    /// The view has an action that submits the query (its own search).
    bool hasSubmitQuery = false;
    /// The caller's search is in flight (or its items are still loading).
    bool isSearchPending = false;
    /// The trimmed query differs from the one submitted last.
    bool queryChangedSinceLastSubmit = false;
    /// The owner has moved the highlight with an arrow key.
    bool highlightActive = false;
    /// The search field or a row of the list has keyboard focus.
    bool isListOrFilterFocused = false;
    qsizetype activeIndex = 0;
    /// Number of visible rows.
    qsizetype itemCount = 0;
    bool allowPick = false;
};

} // namespace tolvane
