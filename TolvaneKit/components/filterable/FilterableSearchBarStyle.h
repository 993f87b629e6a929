#pragma once

namespace tolvane {

/// The looks of the filter field: a rounded field, a capsule, a rounded field
/// with a border in the design colours, and a bare field for callers that
/// draw their own frame.
enum class FilterableSearchBarStyle { standard, capsule, drive, plainInput };

} // namespace tolvane
