#pragma once

namespace tolvane {

/// `scroll`: the family's own scrolling body with section headers in the
/// caller's font; `plainList`: a plain list without section headers;
/// `groupedList`: an inset list with plain section headers.
enum class FilterableListStyle { scroll, plainList, groupedList };

} // namespace tolvane
